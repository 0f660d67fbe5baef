// The label screen: the box confirmation.
#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <optional>
#include <vector>

#include "db/database.h"
#include "db/readings.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_consulta.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_controleparadaproducao.h"
#include "labelling/u_impressaoetiquetaquantidade.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_caixa.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetas_consultastara.h"
#include "labelling/u_impressaoetiquetas_leitura.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/synchronize.h"
#include "ui/wait.h"

namespace {

const QString kSqlSituacaoItem = QStringLiteral(
    "SELECT I.SITUACAO\n"
    "  FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
    "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp");

double Numero(const rtl::Variant& v) { return TF_ImpressaoEtiquetas::NumeroDe(v); }

double NumeroDoRotulo(const QLabel* l) {
  double v = 0;
  return rtl::TryStrToFloat(l->text().trimmed(), v, labelling::SeparadoresLeitura()) ? v : 0;
}

void Mostra(const labelling::MensagemCaixa& m) {
  if (m.forma == labelling::FormaMensagem::Aviso)
    ui::MessageDlg(m.texto, ui::MsgType::Warning, ui::mbOKCancel);
  else
    MostrarMensagemPadrao(m.texto, m.tamanhoFonte, true);
}

}  // namespace

void TF_ImpressaoEtiquetas::PreparaConfirmacao() {
  ui::on(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn31Click(BitBtn3); });
}

void TF_ImpressaoEtiquetas::BitBtn31Click(QObject* Sender) {
  // A packet or a timer that comes while a confirmation waits (a message,
  // a label job) never starts a second one inside it.
  if (confirmando_) return;
  confirmando_ = true;
  struct Fim {
    bool& f;
    ~Fim() { f = false; }
  } fim{confirmando_};

  // The stop control counts a confirmation as activity.
  if (pnlParar->isVisibleTo(this))
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kMensagemAtividade)));
  if (PesagemPorComando(Sender)) {
    DepoisDaConfirmacao();
    return;
  }
  FimConfirmacao r = FimConfirmacao::Interrompe;
  try {
    r = ConfirmaCaixa(Sender);
  } catch (...) {
    LimpezaConfirmacao();
    vContinuar = true;
    throw;
  }
  LimpezaConfirmacao();
  if (r == FimConfirmacao::Segue)
    DepoisDaConfirmacao();
  else
    vContinuar = true;
}

TF_ImpressaoEtiquetas::FimConfirmacao TF_ImpressaoEtiquetas::ConfirmaCaixa(QObject* Sender) {
  vPesoPadraoReal = 0;
  if (b_confirmaLote && b_confirmaLote->isEnabled() && b_confirmaLote->isVisibleTo(this))
    BitBtn3->setEnabled(false);
  if (!BitBtn3->isEnabled() || Edit2->text().trimmed().isEmpty()) return FimConfirmacao::Segue;

  // The box's look-ups go out together, and those its steps repeat are read
  // once: what they read, nothing in the box changes. The multiple-label
  // dialog is a task of its own and reads for itself.
  std::optional<db::ReadScope> leituras(std::in_place, BancoDaBiblioteca());
  LeituraDaCaixa(*leituras);

  // The order item and the product's rules as they are now. On a line that
  // lets the operator choose the order, the box goes to the one chosen.
  ordemEscolhida_ = cmbPrioridadeOP->isEnabled() ? cmbPrioridadeOP->KeyValue() : rtl::Variant::null();
  try {
    AbreOrdemProducao(true);
  } catch (...) {
    ordemEscolhida_ = rtl::Variant::null();
    throw;
  }
  ordemEscolhida_ = rtl::Variant::null();
  if (!Q_OrdemProducao->IsEmpty())
    id_item_tabela_pcp_new = CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")).toString();
  AbreDetalhesProduto(rtl::Variant(OrdemAtual()), rtl::Variant(id_item_tabela_pcp_new), codigo_produto_new);

  // The checks before the box is accepted.
  labelling::CaixaConferida caixa;
  caixa.exigeEtiquetaInterna = Numero(Detalhe(QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
  caixa.etiquetasInternasLidas = qEtq->Active() && !qEtq->IsEmpty();
  caixa.exigeLoteAbate =
      Numero(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && pnlLoteAbate->isVisibleTo(this);
  caixa.lotesAbate = Q_LoteAbate->Active() ? Q_LoteAbate->RecordCount() : 0;
  caixa.id_item_tabela_pcp_new = id_item_tabela_pcp_new;
  caixa.id_item_tabela_pcp_old = id_item_tabela_pcp_old;
  caixa.vIdTabelaPcP = vIdTabelaPcP;
  caixa.situacaoItemAnterior = [this] {
    frame::Consulta c(BancoDaBiblioteca(), kSqlSituacaoItem);
    c[QStringLiteral("id_item_tabela_pcp")].setAsString(id_item_tabela_pcp_old);
    c.q.Open();
    return c.q.Eof() ? QString() : c.q.Fields(0).AsString();
  };
  const labelling::ConferenciaCaixa conferida = labelling::ConferirCaixa(caixa);
  if (conferida.zeraLotes && Q_LoteAbate->Active()) {
    Q_LoteAbate->First();
    TolvekSpinEdit1->setValue(0);
    // Lots without pieces go with no box, also when a later check refuses it.
    for (Q_LoteAbate->First(); !Q_LoteAbate->Eof();) {
      if (Numero(Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).Value()) == 0)
        Q_LoteAbate->Delete();
      else
        Q_LoteAbate->Next();
    }
    Q_LoteAbate->First();
  }
  if (!conferida.aceita()) {
    Mostra(conferida.mensagem);
    validou = false;
    Foca(Edit2);
    return FimConfirmacao::Interrompe;
  }

  validou = true;
  BitBtn3->setEnabled(false);
  VerificaPrateleira();

  // The print date, the weight, the pre-label, the standard weight.
  labelling::PesoConferido peso;
  {
    const std::unique_ptr<db::Query> q = labelling::ConsultaDiasLimite(BancoDaBiblioteca(), EmpresaDaLinha());
    q->OpenKept();
    peso.diasLimiteProducao = q->Eof() ? rtl::Variant::null() : q->Fields(0).AsVariant();
  }
  peso.hoje = DataHoraServidorDaTarefa();
  peso.dataImpressao = TolvekDateTimeEdit1->Date().value_or(rtl::DateTime{});
  peso.pesoLiquidoTexto = lblPesoLiq->text();
  peso.utilizaPrePesagem = vUtilizaPrePesagem;
  peso.preEtiquetaId = vPreEtiquetasID;
  peso.pesoPadraoVariavel = cbPesoPadraoVariavel->isChecked();
  peso.pesoLiquidoProduto = Numero(Detalhe(QStringLiteral("PESO_LIQUIDO")));
  peso.variacaoMinima = Numero(Detalhe(QStringLiteral("VARIACAO_PESO_PADRAO_MINIMO")));
  peso.variacaoMaxima = Numero(Detalhe(QStringLiteral("VARIACAO_PESO_PADRAO_MAXIMO")));
  const labelling::ConferenciaPeso conferido =
      labelling::ConferirPesoEData(peso, labelling::SeparadoresLeitura());
  // The messages in their order, each with its effects; the date window's
  // warning comes before anything is read from the box.
  for (const labelling::MensagemCaixa& m : conferido.mensagens) Mostra(m);
  if (conferido.focaData) Foca(TolvekDateTimeEdit1);
  if (!conferido.validou) validou = false;
  if (conferido.recusa == labelling::RecusaCaixa::DiasLimite) return FimConfirmacao::Interrompe;
  p_data = TolvekDateTimeEdit1->Date().value_or(rtl::DateTime{});
  p_quantidade = TolvekSpinEdit1->value();
  Peso_Gravar = conferido.Peso_Gravar;
  if (conferido.interrompe()) return FimConfirmacao::Interrompe;
  p_tara = NumeroDoRotulo(lblTara);
  if (conferido.focaPesoPadrao && CheckBox5->isEnabled() && CheckBox5->isVisibleTo(this) &&
      CheckBox5->isChecked())
    Foca(ndtPesoPadrao);
  if (conferido.usaPesoPadrao) {
    vPesoPadraoReal = Peso_Gravar;
    Peso_Gravar = BuscaPesoLiquidoProduto(codigo_produto_new);
  }

  if (validou) {
    TolvekSpinEdit1Exit();
    if (parametrizado) {
      nPeso1 = nPeso2 = nPeso3 = 0;
      Nova_Pesagem = false;  // the same box is not accepted twice
    }
    if (OrigemLogin() == u"T") {
      BitBtn3->setEnabled(true);
      LedConfirma->setActive(true);
    }
    if (replicar == 1) {
      b_Liga->setEnabled(false);
      LedConfirma->setActive(false);
      Timer2->setEnabled(false);
      const bool ativa = pesagemAtiva;
      pesagemAtiva = false;
      peso_bruto_repl = NumeroDoRotulo(lblPesoBruto);
      peso_liq_repl = NumeroDoRotulo(lblPesoLiq);
      tara_repl = NumeroDoRotulo(lblTara);
      // In every case, also when the dialog throws.
      const auto depois = [this, ativa] {
        BitBtn3->setEnabled(false);
        LedConfirma->setActive(false);
        clausula_in.clear();
        replicar = 0;
        peso_bruto_repl = peso_liq_repl = tara_repl = 0;
        CheckBox1->setChecked(false);
        pesagemAtiva = ativa;
      };
      leituras.reset();
      try {
        MostraMultiplasEtiquetas();
      } catch (...) {
        depois();
        throw;
      }
      depois();
      if (!CheckBox2->isChecked() && parametrizado && TemArquivoBalanca()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(false);
        b_Liga->setChecked(true);
      }
      if (CheckBox5->isChecked() && parametrizado) {
        b_Liga->setChecked(true);
        ndtPesoPadraoExit();
      }
      return FimConfirmacao::Interrompe;
    }

    // A full pallet is closed before the box is labelled, so the box goes
    // onto the next one. Boxes of label jobs still running count: the check
    // waits for them to be recorded.
    if (Numero(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1 &&
        PnlPallet->isVisibleTo(this)) {
      AguardaEtiquetasEmAndamento();
      AbreBuscaPallet();
      if (!Q_BuscaPallet->IsEmpty() &&
          labelling::PalletCheio(Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PROGRAMADA"))),
                                 Numero(CampoDe(Q_BuscaPallet, QStringLiteral("SALDO")))))
        FechaPalletCheio();
    }

    ImprimeEtiqueta(labelling::QuantidadeEtiquetasCaixa(EtiquetaPorPecaDaCaixa(), TolvekSpinEdit1->value()),
                    QString(), false);

    if (!CheckBox2->isChecked() && !CheckBox5->isChecked()) {
      b_Liga->setChecked(false);
      b_Liga->setChecked(true);
    }
    const QString modelo =
        CampoDe(qryBalanca, QStringLiteral("NOME_MODELO_BALANCA")).toString().trimmed().toUpper();
    if (modelo == u"LIDER" && !TemArquivoBalanca() && !CheckBox5->isChecked()) {
      if (!CheckBox2->isChecked() && ComPortBalanca->connected()) ComPortBalanca->clearBuffers();
      BitBtn3->setEnabled(false);
      LedConfirma->setActive(false);
    }
    if (CheckBox5->isChecked() && parametrizado) {
      b_Liga->setChecked(true);
      PesagemAceita();
      LedConfirma->setActive(true);
      BitBtn3->setEnabled(true);
      ndtPesoPadraoExit();
    } else {
      Foca(Edit2);
    }
  }

  BuscaLote();
  if (leituraEtiquetaPorcionado) {
    Foca(Edit2);
    Edit2->clear();
    TolvekSpinEdit1->setValue(0);
    codigo_produto_old.clear();
    codigo_produto_new.clear();
    id_item_tabela_pcp_new.clear();
    PecasEditaveis(true);
    Checkbox_Data->setEnabled(true);
    Checkbox_Data->setChecked(false);
    lblPesoBruto->setText(QStringLiteral("0.000"));
    lblTara->setText(QStringLiteral("0.000"));
    lblPesoLiq->setText(QStringLiteral("0.000"));
    BuscaResumoProducao(UsuarioAtual(), OrdemAtual());
    cbDataFixa->setChecked(false);
  }
  return FimConfirmacao::Segue;
}

rtl::Variant TF_ImpressaoEtiquetas::EmpresaDaLinha() const {
  const rtl::Variant empresa = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  return empresa.isEmpty() ? EmpresaAtual() : empresa;
}

// What the box's steps read, as they will ask for it: the screen's queries
// with what they were last opened with (a step that binds them otherwise
// reads for itself), the look-ups with the screen's values now.
void TF_ImpressaoEtiquetas::LeituraDaCaixa(db::ReadScope& leituras) {
  db::Database& banco = BancoDaBiblioteca();
  std::vector<std::unique_ptr<db::Query>> consultas;
  consultas.push_back(labelling::ConsultaDiasLimite(banco, EmpresaDaLinha()));
  consultas.push_back(ConsultaDataHoraServidor());
  consultas.push_back(labelling::ConsultaImprimeProduto(banco, Edit2->text()));
  consultas.push_back(labelling::ConsultaDireitosFuncionario(banco, UsuarioAtual()));
  consultas.push_back(ConsultaBuscaCampo(QStringLiteral("KOVAR_PCP.TABELA_PCP"),
                                         QStringLiteral("DATA_PROGRAMACAO"), QStringLiteral("ID_TABELA_PCP"),
                                         QString(), rtl::Variant(OrdemAtual())));
  for (db::Query* q : {Q_OrdemProducao, Q_DetalhesProduto, Q_Tara, Q_ParametroNumeroEtiqueta, Q_Parametros,
                       Q_ParametroLote, Q_Layout_Ordem, Q_Layout, Q_Layout_Secundario, Q_BuscaLote})
    if (q && q->Active()) leituras.add(*q);
  for (auto& q : consultas) leituras.add(*q);
  leituras.open();
}

void TF_ImpressaoEtiquetas::LimpezaConfirmacao() {
  if (ComPortBalanca->connected()) ComPortBalanca->clearBuffers();
  if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
      !Edit2->text().trimmed().isEmpty()) {
    ui::Sleep(TimerEtiquetaLida->Interval());
    BitBtn3->setEnabled(true);
    LedConfirma->setActive(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
  }
  pesagemAtiva = true;
}

void TF_ImpressaoEtiquetas::DepoisDaConfirmacao() {
  if (Numero(CampoDe(Q_Parametros, QStringLiteral("CONFIRMAR_PRODUTO_SAIDA_PROD"))) == 1) Edit2->clear();
  vContinuar = true;
  if (vAumomatizarLeituraPreEtiquetaSaidaProducao) btnLerPreEtiquetaClick(btnLerPreEtiqueta);
}

// The count dialog prints the run itself (through ImprimeEtiqueta).
void TF_ImpressaoEtiquetas::MostraMultiplasEtiquetas() {
  if (F_Quantidade) F_Quantidade->ShowModal();
}

void TF_ImpressaoEtiquetas::AguardaEtiquetasEmAndamento() {
  // Jobs run one at a time in the order they were asked for, so the last
  // one's end means every earlier one has ended too.
  const std::shared_ptr<TGeraEtiquetaTesteira> job = jobCaixa_.lock();
  if (!job || job->processoTerminado()) return;
  ui::waitFor([&job] { return job->processoTerminado(); });
  // What the jobs recorded meanwhile, and what they asked the operator, are
  // after every reading the box made before the wait.
  db::EndReadings();
}
