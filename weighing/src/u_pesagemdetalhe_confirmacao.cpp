// The confirmation of a weighed piece: its checks in order, the record
// stage, and the closing steps that use up the piece's arming.
#include <QScopedValueRollback>
#include <cstdint>
#include <memory>
#include <vector>

#include "consulta.h"
#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "weighing/u_consultacarcaca.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_etiquetacarcaca.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_sequenciaconfirmacao.h"

namespace {

using weighing::Desfecho;
using weighing::MotivoRecusa;
using weighing::PassoConfirmacao;

class ChecagemDaTela : public weighing::TelaConfirmacao {
 public:
  explicit ChecagemDaTela(TF_PesagemDetalhe& t) : t_(t) {}
  bool Erro() const override { return t_.erro; }
  Desfecho Verifica(PassoConfirmacao passo) override { return t_.VerificaConfirmacao(passo); }
  void Recusa(const weighing::RecusaConfirmacao& r) override { t_.RecusaConfirmacao(r); }
  bool ConfirmaHabilitado() const override { return t_.btnConfirma->isEnabled(); }
  bool Estorno() const override { return t_.Estorno; }

 private:
  TF_PesagemDetalhe& t_;
};

Desfecho Recusa(MotivoRecusa motivo, const QString& texto = QString(), double valor = 0) {
  return {motivo, texto, valor};
}

Desfecho RotinaRecusou(bool recusou) { return recusou ? Recusa(MotivoRecusa::Rotina) : Desfecho{}; }

}  // namespace

void TF_PesagemDetalhe::PreparaConfirmacao() {}

void TF_PesagemDetalhe::btnConfirmaClick(QObject*) {
  const TelaPesagem tela = Tela();
  if (tela != TelaPesagem::Quarteio && !btnConfirma->isEnabled()) return;
  // C leaves its new-rack settling on every way out, an error too.
  struct FimCorteMenor {
    TF_PesagemDetalhe& t;
    ~FimCorteMenor() {
      if (t.Tela() == TelaPesagem::CorteMenor) t.pesandoNovoPallet = false;
    }
  } fim{*this};
  // The piece's look-ups go out together, and those its checks and its
  // record repeat are read once: nothing the piece writes changes them.
  // A refusal's message ends them (RecusaConfirmacao).
  db::ReadScope leituras(BancoDaBiblioteca());
  const QScopedValueRollback<db::ReadScope*> escopo(leiturasDaPeca_, &leituras);
  LeituraDaPeca(leituras);
  // G's erro belongs to the label entry: G never arms while it is set.
  if (tela != TelaPesagem::Gancheira) erro = false;
  erro_codigo_barras = false;
  LocalizaParametros(CodBarra.size(), QStringLiteral("NUMERO_CAIXA"));
  seq_produto = 0;
  id_parametro_lote = 0;
  id_item_tabela_pcp = 0;

  ChecagemDaTela checagem(*this);
  const weighing::ResultadoConfirmacao r =
      weighing::SequenciaConfirmacao({tela, ProcessoEtiqueta || ProcessoEtiquetaProduto}, checagem);
  if (r.grava && !GravaPesagem()) {
    // The P.A. refusal: the piece stays on the scale and the station armed;
    // the scale must not confirm it again by itself.
    AutomaticaRetida = true;
    return;
  }

  const bool fecha = btnConfirma->isEnabled() && !Estorno;
  if (fecha) {
    LedConfirma->setActive(false);
    btnConfirma->setEnabled(false);
    if (tela != TelaPesagem::Quarteio && !erro) {
      // One rack carries one product: its fields stay locked until the next.
      HabilitaCamposPesagem(false);
      if (tela == TelaPesagem::CorteMenor && !chkGancheira->isChecked())
        IniciaNovaGancheira();
      else
        AtualizaPesoGancheira();
    }
    Nova_Pesagem = false;
    SomOK();
    if (perfil_.leituraEtiqueta) {
      edtManualID->clear();
      const bool leitorTeclado = edtManualID->isVisibleTo(this) && edtManualID->isEnabled() &&
                                 !edtManualID->isReadOnly() &&
                                 parametroPeriferico.TipoLeitor == QStringLiteral("L");
      Foca(erro_codigo_barras || leitorTeclado ? static_cast<QWidget*>(edtManualID) : edtProduto);
    } else {
      Foca(edtProduto);
    }
  }
  LimpaDadosCarcaca(false);
  if (tela == TelaPesagem::Gancheira) AtualizaGrid();
  if (tela == TelaPesagem::CorteMenor) AtualizaGradePallet();
}

// What a piece's steps read, as they will ask for it: the screen's and the
// entry's queries with what they were last opened with, the layout the
// parameters name now. The piece's time is read when it is recorded: a
// check may wait for the operator.
void TF_PesagemDetalhe::LeituraDaPeca(db::ReadScope& leituras) {
  const bool quarteio = Tela() == TelaPesagem::Quarteio;
  std::vector<std::unique_ptr<db::Query>> consultas;
  const rtl::Variant layout =
      ParametroEntrada(quarteio ? QStringLiteral("LAYOUT_QUARTEIO") : QStringLiteral("LAYOUT_GANCHEIRA"));
  if (quarteio && !layout.isEmpty()) consultas.push_back(ConsultaLayoutExpAtivo(layout.toDouble()));
  // The checks' look-ups whose binds the screen holds now: the entry's
  // order, the chosen address (its warehouse, its block, what occupies it),
  // the carcass's owner, the product typed, its order item (G reads that in
  // the record stage) and its weight range.
  db::Database& banco = BancoDaBiblioteca();
  if (!perfil_.ordemDigitada && OrdemEntrada() != 0)
    consultas.push_back(weighing::ConsultaOrdemEmAndamento(
        banco, Tela(), weighing::Numero(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA"))),
        QString::number(OrdemEntrada())));
  if (Q_Enderecamento->Active() && !Q_Enderecamento->IsEmpty()) {
    const double endereco = weighing::Numero(cbxEnderecamento->KeyValue());
    consultas.push_back(weighing::ConsultaAlmoxarifadoDoEndereco(banco, endereco));
    consultas.push_back(weighing::ConsultaMotivoBloqueioEndereco(banco, endereco));
    if (Tela() != TelaPesagem::CorteMenor)
      consultas.push_back(weighing::ConsultaEnderecoComOcupacao(
          banco, Tela(), endereco, Tela() == TelaPesagem::Quarteio ? 0 : id_pallet));
  }
  const double registro =
      weighing::Numero(weighing::Campo(Q_DadosEtiqueta, QStringLiteral("ID_REGISTRO_ABATE")));
  if (perfil_.leituraEtiqueta && registro != 0)
    consultas.push_back(weighing::ConsultaAlmoxarifadoDoProprietario(banco, registro));
  if (!edtProduto->text().isEmpty())
    consultas.push_back(weighing::ConsultaSequencialProduto(banco, edtProduto->text()));
  if (seq_produto != 0) ItemDoProdutoAdiante(consultas, seq_produto);
  seqAdiante_ = seq_produto;
  // The carcass of the label as its reading will find it, and the checks
  // the label's fields bind: its read flag, the product's components, the
  // side's weighings, the destination's sex rule and, for a P.A. piece,
  // the hindquarter's weighing (the record stage's P.A. rule).
  const QString etiqueta = perfil_.leituraEtiqueta ? edtManualID->text().trimmed() : QString();
  const weighing::EtiquetaCarcaca campos = weighing::DecodificaEtiquetaCarcaca(etiqueta);
  if (etiqueta.size() == weighing::kTamanhoEtiquetaCarcaca && campos.IdRegistroAbate) {
    const std::int64_t carcaca = *campos.IdRegistroAbate;
    consultas.push_back(weighing::ConsultaRegistroAbate(banco, carcaca));
    consultas.push_back(weighing::ConsultaPesagemCarcaca(banco, carcaca));
    consultas.push_back(std::make_unique<db::Query>(banco));
    weighing::PreparaRegistroAbate(*consultas.back(), carcaca, etiqueta.mid(14, 2));
    if (campos.Banda && campos.TipoPeca) {
      const int banda = *campos.Banda;
      const int peca = *campos.TipoPeca;
      consultas.push_back(std::make_unique<db::Query>(banco));
      weighing::PreparaVerificaComposicao(*consultas.back(), edtProduto->text(), peca);
      consultas.push_back(std::make_unique<db::Query>(banco));
      weighing::PreparaVerificaRastreabilidade(*consultas.back(), carcaca, peca, banda);
      consultas.push_back(weighing::ConsultaSexoDestinoDaCarcaca(banco, Tela(), carcaca));
      if (weighing::PecaPA(peca))
        consultas.push_back(weighing::ConsultaTraseiroProduzido(banco, carcaca, banda));
    }
  }
  // Q's planned quantity of the order item.
  if (quarteio)
    consultas.push_back(
        weighing::ConsultaQuantidadeItemDaOrdem(banco, OrdemEntrada(), edtProduto->text().trimmed()));
  const TF_EntradaPesagem* entrada = Entrada();
  for (db::Query* q : {Q_ParametoCodigoBarras, entrada ? entrada->Q_Parametros : nullptr})
    if (q && q->Active()) leituras.add(*q);
  for (auto& q : consultas) leituras.add(*q);
  leituras.open();
}

// The order item of the product and its weight range, as the checks (G: the
// record stage) will ask for them.
void TF_PesagemDetalhe::ItemDoProdutoAdiante(std::vector<std::unique_ptr<db::Query>>& consultas,
                                             double sequencialProduto) {
  db::Database& banco = BancoDaBiblioteca();
  const QString ordem = Tela() == TelaPesagem::Gancheira ? QString::number(OrdemEntrada())
                        : perfil_.ordemDigitada          ? edtOrdemProducao->text().trimmed()
                                                         : txtOrdemProducao->text();
  consultas.push_back(weighing::ConsultaItemDaOrdemDoProduto(banco, ordem, sequencialProduto));
  consultas.push_back(weighing::ConsultaDadosFaixaPesoDoItem(banco, OrdemEntrada(), sequencialProduto));
}

Desfecho TF_PesagemDetalhe::VerificaConfirmacao(PassoConfirmacao passo) {
  const TelaPesagem tela = Tela();
  db::Database& banco = BancoDaBiblioteca();
  switch (passo) {
    case PassoConfirmacao::Tara: {
      const double tara = edtTara->Value();
      return tara < 0 ? Recusa(MotivoRecusa::TaraNegativa, QString(), tara) : Desfecho{};
    }
    case PassoConfirmacao::EnderecoDigitado:
      return cbxEnderecamento->Text().trimmed().isEmpty() ? Recusa(MotivoRecusa::SemEndereco) : Desfecho{};
    case PassoConfirmacao::GancheiraIniciada:
      return id_pallet == 0 ? Recusa(MotivoRecusa::SemGancheira) : Desfecho{};
    case PassoConfirmacao::ValorTara:
      valor_tara = edtTara->Value();
      return {};
    case PassoConfirmacao::OrdemAtiva: {
      // Q and G run the entry screen's order (0: none), C the typed one.
      const QString ordem =
          perfil_.ordemDigitada ? edtOrdemProducao->text().trimmed() : QString::number(OrdemEntrada());
      if (perfil_.ordemDigitada ? ordem.isEmpty() : OrdemEntrada() == 0)
        return Recusa(MotivoRecusa::SemOrdem);
      const double empresa = weighing::Numero(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
      return weighing::OrdemEmAndamento(banco, tela, empresa, ordem)
                 ? Desfecho{}
                 : Recusa(MotivoRecusa::OrdemInativa, ordem);
    }
    case PassoConfirmacao::QuantidadeOP:
      ValidaQuantidadeOP();
      return RotinaRecusou(erro);
    case PassoConfirmacao::CodigoFabrica: {
      // An empty text is no code either (the ERP keeps none as null).
      const rtl::Variant codigo = LinhaEntrada(QStringLiteral("CODIGO_FABRICA"));
      return codigo.isEmpty() || codigo.toString().isEmpty() ? Recusa(MotivoRecusa::SemCodigoFabrica)
                                                             : Desfecho{};
    }
    case PassoConfirmacao::ProdutoDigitado:
      return edtProduto->text().isEmpty() ? Recusa(MotivoRecusa::SemProduto) : Desfecho{};
    case PassoConfirmacao::EtiquetaDigitada:
      return edtManualID->text().isEmpty() ? Recusa(MotivoRecusa::SemCodigoBarras) : Desfecho{};
    case PassoConfirmacao::MovimentoEntrada: {
      const rtl::Variant tipo = ParametroEntrada(QStringLiteral("TIPO_MOV_QUARTEIO_ENTRADA"));
      if (tipo.isEmpty()) return Recusa(MotivoRecusa::SemMovimentoEntrada);
      tipo_movimento_entrada = tipo.toDouble();
      const rtl::Variant especie = ParametroEntrada(QStringLiteral("ESPECIE_MOV_ENTRADA"));
      especie_movimento = especie.isEmpty() ? QString() : especie.toString();
      return {};
    }
    case PassoConfirmacao::MovimentoSaida: {
      const rtl::Variant tipo = ParametroEntrada(QStringLiteral("TIPO_MOV_QUARTEIO_SAIDA"));
      if (tipo.isEmpty()) return Recusa(MotivoRecusa::SemMovimentoSaida);
      tipo_movimento_saida = tipo.toDouble();
      return {};
    }
    case PassoConfirmacao::Layout: {
      const bool quarteio = tela == TelaPesagem::Quarteio;
      const rtl::Variant layout =
          ParametroEntrada(quarteio ? QStringLiteral("LAYOUT_QUARTEIO") : QStringLiteral("LAYOUT_GANCHEIRA"));
      if (layout.isEmpty()) return Recusa(MotivoRecusa::SemLayout);
      const bool ativo = quarteio
                             ? LayoutExpAtivo(layout.toDouble()) != 0
                             : weighing::Numero(ParametroEntrada(QStringLiteral("ATIVO_GANCHEIRA"))) != 0;
      if (!ativo) return Recusa(MotivoRecusa::LayoutInativo, layout.toString());
      id_layout = layout.toDouble();
      return {};
    }
    case PassoConfirmacao::ListaEnderecos:
      if (!Q_Enderecamento->Active() || Q_Enderecamento->IsEmpty()) return Recusa(MotivoRecusa::SemEnderecos);
      id_endereco_almox = weighing::Numero(cbxEnderecamento->KeyValue());
      return {};
    case PassoConfirmacao::EnderecoAlmoxarifado: {
      const auto almoxarifado = weighing::AlmoxarifadoDoEndereco(banco, id_endereco_almox);
      if (!almoxarifado) return Recusa(MotivoRecusa::EnderecoInvalido);
      codigo_almox = *almoxarifado;
      // A carcass slaughtered for a third party enters its owner's
      // warehouse. A piece without carcass data (a loose P.A. piece) has no
      // slaughter record: the address's warehouse stays.
      const double registro =
          weighing::Numero(weighing::Campo(Q_DadosEtiqueta, QStringLiteral("ID_REGISTRO_ABATE")));
      if (perfil_.leituraEtiqueta && registro != 0) {
        if (const auto dono = weighing::AlmoxarifadoDoProprietario(banco, registro)) codigo_almox = *dono;
      }
      return {};
    }
    case PassoConfirmacao::EnderecoBloqueado:
      if (tela == TelaPesagem::Quarteio)
        return RotinaRecusou(!F_ValidaEnderecamentoBloqueado(id_endereco_almox));
      return RotinaRecusou(F_PesagemGancheira &&
                           !F_PesagemGancheira->F_ValidaEnderecamentoBloqueado(id_endereco_almox));
    case PassoConfirmacao::PesoZerado:
      return U.PesoLido <= 0 ? Recusa(MotivoRecusa::PesoZerado) : Desfecho{};
    case PassoConfirmacao::LerEtiqueta:
      LerEtiqueta();
      return RotinaRecusou(erro);
    case PassoConfirmacao::RastreabilidadePecas:
      return RotinaRecusou(!ValidaRastreabilidadePecas());
    case PassoConfirmacao::ProdutoQuarteio:
      ValidaProdutoQuarteio();
      return RotinaRecusou(erro);
    case PassoConfirmacao::SequencialProduto: {
      seq_produto = BuscaSequencialProduto(edtProduto->text());
      // G reads the order item in the record stage.
      if (tela == TelaPesagem::Gancheira) return {};
      const QString ordem =
          perfil_.ordemDigitada ? edtOrdemProducao->text().trimmed() : txtOrdemProducao->text();
      const weighing::ItemOrdemProduto item = weighing::ItemDaOrdemDoProduto(banco, ordem, seq_produto);
      id_parametro_lote = item.id_parametro_lote;
      id_item_tabela_pcp = item.id_item_tabela_pcp;
      return {};
    }
    case PassoConfirmacao::EnderecoPallet:
      if (tela == TelaPesagem::Quarteio)
        return RotinaRecusou(!ValidaEnderecoPallet(seq_produto, id_endereco_almox));
      return RotinaRecusou(!ValidaEnderecoPallet(id_pallet, seq_produto, id_endereco_almox));
    case PassoConfirmacao::FaixaPeso:
      ValidaFaixaPeso(seq_produto);
      return RotinaRecusou(erro);
  }
  return {};
}

void TF_PesagemDetalhe::RecusaConfirmacao(const weighing::RecusaConfirmacao& r) {
  const weighing::MensagemConfirmacao& m = r.mensagem;
  if (!m.texto.isEmpty()) {
    if (m.padrao)
      MostrarMensagemPadrao(m.texto, m.tamanho, true);
    else
      MostrarMensagemTela(this, m.texto, m.tamanho);
  }
  erro = true;
  if (r.erroCodigoBarras) erro_codigo_barras = true;
  if (r.desligaPesando) Pesando = false;
  switch (r.efeito) {
    case weighing::EfeitoCampo::Nenhum:
      break;
    case weighing::EfeitoCampo::FocaProduto:
      Foca(edtProduto);
      txtProduto->clear();
      break;
    case weighing::EfeitoCampo::LimpaFocaEtiqueta:
      edtManualID->clear();
      Foca(edtManualID);
      break;
    case weighing::EfeitoCampo::LimpaFocaProduto:
      edtProduto->clear();
      Foca(edtProduto);
      break;
  }
}

bool TF_PesagemDetalhe::F_ValidaEnderecamentoBloqueado(double P_id_endereco_almoxarifado) {
  return TF_PesagemGancheira::EnderecoDesbloqueado(P_id_endereco_almoxarifado);
}
