// The carcass label: its entry (reader or typed, padded to a full label),
// the validation at reading with its messages, and the re-validation the
// confirmation runs before a weighing is recorded.
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "rtl/format.h"
#include "ui/label.h"
#include "weighing/u_consultacarcaca.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_etiquetacarcaca.h"
#include "weighing/u_leituracarcaca.h"
#include "weighing/u_pesagemdetalhe.h"

namespace {

// Positions count from 1, so Copy(t, 15, 1) takes the character at offset 14. A position past the
// end gives an empty string, and a short tail gives what is left.
QString Copy(const QString& s, int index, int count) { return s.mid(index - 1, count); }

// Any screen other than Quarteio is judged by the Gancheira rules, so a new TelaPesagem value
// lands there unless it gets its own case here.
weighing::TelaCarcaca TelaDaEtiqueta(TelaPesagem tela) {
  return tela == TelaPesagem::Quarteio ? weighing::TelaCarcaca::Quarteio : weighing::TelaCarcaca::Gancheira;
}

// QTD_DIGITOS of the barcode layout item last looked up (0: none).
int QtdDigitosCodigoBarras(db::Query* q) {
  // Active is tested first, so Eof is asked of an open query only.
  if (!q->Active() || q->Eof()) return 0;
  return static_cast<int>(q->FieldByName(QStringLiteral("QTD_DIGITOS")).AsInteger());
}

// Walks the whole query and leaves its cursor at the end; a caller that needs a current row
// afterwards must position it again. A closed query gives an empty list.
QStringList Siglas(db::Query* q) {
  QStringList r;
  if (!q->Active()) return r;
  for (q->First(); !q->Eof(); q->Next()) r << q->FieldByName(QStringLiteral("SIGLA")).AsString();
  return r;
}

}  // namespace

void TF_PesagemDetalhe::PreparaCarcaca() {
  if (!perfil_.leituraEtiqueta) return;
  ui::setOnExit(edtManualID, [this] { return edtManualIDExit(edtManualID); });

  // The label panel: what Q_DadosEtiqueta holds, beside its captions; empty
  // while the query is closed.
  auto* painel = new QGroupBox(QStringLiteral("Etiqueta"), clientArea());
  painel->setObjectName(QStringLiteral("gbEtiqueta"));
  auto* grade = new QGridLayout(painel);
  const struct {
    const char* nome;
    const char* caption;
    const char* coluna;
  } campos[] = {
      {"txtEspecie", "Espécie:", "DESCRICAO_ESPECIE"},
      {"txtBanda", "Banda:", "BANDA"},
      {"txtDataAbate", "Data Abate:", "DATA_ABATE"},
      {"txtLote", "Lote:", "ID_LOTE_ABATE"},
      {"txtSequencia", "Sequência:", "SEQUENCIA_ABATE"},
      {"txtTipo", "Tipo:", "DESCRICAO_TIPO"},
      {"txtProdutoEstoque", "Produto:", "DESCRICAO_PRODUTO_ESTOQUE"},
  };
  std::vector<std::pair<QLabel*, QString>> valores;
  int i = 0;
  for (const auto& c : campos) {
    // Two fields share a row, each taking a caption column and a value column: i = 3 gives row 1
    // with the caption in column 2 and the value in column 3; the seventh field, i = 6, starts row
    // 3 alone.
    grade->addWidget(new ui::Label(QString::fromUtf8(c.caption), painel), i / 2, (i % 2) * 2);
    auto* valor = new ui::Label(painel);
    valor->setObjectName(QString::fromLatin1(c.nome));
    grade->addWidget(valor, i / 2, (i % 2) * 2 + 1);
    valores.emplace_back(valor, QString::fromLatin1(c.coluna));
    ++i;
  }
  // Index 1 puts the panel second in the box layout. With any other kind of layout the panel stays
  // a plain child of the client area, placed by nobody.
  if (auto* corpo = qobject_cast<QBoxLayout*>(clientArea()->layout())) corpo->insertWidget(1, painel);
  db::Query* q = Q_DadosEtiqueta;
  // The watcher outlives this method, so it holds its own copy of the label and column pairs. The
  // labels belong to the panel through their Qt parent, and the watcher keeps bare pointers to
  // them.
  q->addCursorWatcher([q, valores] {
    const bool linha = q->Active() && !q->Eof();
    // A column the open query lacks shows as blank text, as does a query without a current row.
    for (const auto& [label, coluna] : valores)
      label->setText(linha && q->fieldIndex(coluna) >= 0 ? rtl::VarToStr(q->FieldByName(coluna).AsVariant())
                                                         : QString());
  });
}

// Runs when the label edit is left: sorts the entry by kind, writes a padded label back to the
// edit, validates it and then opens the product entry or clears the carcass data. It returns true
// on every path, a refused label included; the outcome travels in erro.
bool TF_PesagemDetalhe::edtManualIDExit(QObject*) {
  const QString texto = edtManualID->text().trimmed();
  if (texto.isEmpty()) return true;
  CodBarra = texto;
  // The hook-rack screen starts each label with a clean slate. This has to come before the
  // validation, which may set erro and drop Pesando again.
  if (Tela() == TelaPesagem::Gancheira) {
    erro = false;
    Pesando = true;
    U.ProdutoAnterior.clear();
  }
  const bool manual = chkManual->isChecked();
  // Minus one means that no look-up was made, which differs from the 0 that QtdDigitosCodigoBarras
  // gives when the look-up found no layout.
  int qtdDigitosCaixa = -1;
  // Only a typed text that is neither PA nor of full length may be a box number, so only then is a
  // NUMERO_CAIXA layout sought by the text's length.
  if (manual && texto != QStringLiteral("PA") && texto.size() < weighing::kTamanhoEtiquetaCarcaca) {
    LocalizaParametros(texto.size(), QStringLiteral("NUMERO_CAIXA"));
    qtdDigitosCaixa = QtdDigitosCodigoBarras(Q_ParametoCodigoBarras);
  }
  const weighing::EntradaEtiqueta entrada = weighing::EntradaEtiquetaCarcaca(texto, manual, qtdDigitosCaixa);
  switch (entrada.tipo) {
    case weighing::EntradaEtiqueta::Tipo::Vazia:
      return true;
    case weighing::EntradaEtiqueta::Tipo::PecaAvulsa:
      // A loose P.A. piece: nothing to validate, the product entry stays.
      U.TipoPeca = 9;
      U.EtiquetaLida = true;
      return true;
    // Unlike the two kinds above, a box number does not return here: it is marked as read and
    // still passes through the validation below.
    case weighing::EntradaEtiqueta::Tipo::NumeroCaixa:
      U.TipoPeca = 0;
      U.EtiquetaLida = true;
      break;
    case weighing::EntradaEtiqueta::Tipo::Etiqueta:
      if (entrada.texto != texto) {
        // Counts the characters the padding added, taken from the text as it was typed; the edit
        // and CodBarra then both carry the full label.
        qtd_dig = weighing::kTamanhoEtiquetaCarcaca - static_cast<int>(texto.size());
        CodBarra = entrada.texto;
        edtManualID->setText(entrada.texto);
      }
      break;
  }
  // The edit is read again because the padding may have changed it. The member erro goes in by
  // reference, so inside the validation the parameter of that name and the member are one flag.
  ValidaEtiquetaRastreabilidade(edtManualID, edtManualID->text(), erro);
  if (erro) {
    LimpaDadosCarcaca(true);
  } else {
    btnProduto->setEnabled(true);
    TravaEdit(edtProduto, false);
  }
  return true;
}

// Checks a label in stages: format, conference, raw material and slaughter date of the order,
// product, family, species and sex. A refusal shows its message and sets erro but does not leave
// the method, which is why many later stages test erro before adding a message. Along the way an
// empty product entry may be filled when exactly one product fits.
void TF_PesagemDetalhe::ValidaEtiquetaRastreabilidade(QLineEdit* edit, const QString& texto, bool& erro) {
  using weighing::RecusaLeitura;
  const weighing::TelaCarcaca tela = TelaDaEtiqueta(Tela());
  const bool quarteio = Tela() == TelaPesagem::Quarteio;
  weighing::DadosRecusa dados;
  dados.etiqueta = texto;
  dados.op = QString::number(OrdemEntrada());
  // MostraErroLeitura: the multi-line message in the screen's sizes.
  const auto recusa = [&](RecusaLeitura r) {
    // The message is built from dados at the moment of the call, so the fields a refusal shows
    // must be filled before it is raised.
    const weighing::MensagemLeitura m = weighing::MensagemRecusaLeitura(tela, r, dados);
    MostrarMensagemTelaLinhas(this, m.texto, m.tamanhoPainel, m.tamanhoTexto);
    erro = true;
    if (m.desligaPesando) Pesando = false;
  };

  if (quarteio) U.ProdutoAnterior.clear();  // the next exit of the product edit validates again
  const QString t = texto.trimmed();
  // An empty text is no refusal: erro keeps the value it came in with.
  if (t.isEmpty()) return;
  // The accepted piece types depend on the screen. The three tests that follow are chained through
  // erro, so a label with several format faults shows one message, the first.
  const weighing::FormatoEtiquetaCarcaca formato = weighing::FormatoEtiqueta(t, weighing::PecasAceitas(tela));
  if (!formato.comecaComR) recusa(RecusaLeitura::NaoRastreabilidade);
  if (!erro && !formato.bandaValida) recusa(RecusaLeitura::BandaInvalida);
  if (!erro && !formato.pecaValida) recusa(RecusaLeitura::TipoCarcacaInvalido);
  Entrada()->Q_Parametros->Close();  // the parameter row fresh on every label
  Entrada()->Q_Parametros->Open();
  // A malformed label stops here, before its characters are turned into numbers and used in
  // queries.
  if (erro) return;

  // The label holds R at position 1, the slaughter record in 2 to 14, the side at 15 and the piece
  // type at 16. R0000000012345A3 gives record 12345, side A and piece 3.
  const QString banda = Copy(t, 15, 1);
  const QString rescrita = weighing::ReescreveBanda(
      t, static_cast<int>(ParametroEntrada(QStringLiteral("VALIDAR_PADRAO_ETQ_RASTREAB")).toInt()),
      ParametroEntrada(QStringLiteral("PADRAO_ETQ_RASTREABILIDADE")).toString());
  // Only the edit takes the rewritten label; t keeps the text passed in, and the rest of this
  // method works from t.
  if (rescrita != t) edtManualID->setText(rescrita);

  // The checks read the side of the text passed in, as a number.
  const std::int64_t idRegistro = rtl::StrToInt(Copy(t, 2, 13));
  // Letters become side numbers, A to 1 and B to 2; a side already given as a digit is taken as it
  // stands.
  const int nBanda = banda == QStringLiteral("A")   ? 1
                     : banda == QStringLiteral("B") ? 2
                                                    : static_cast<int>(rtl::StrToInt(banda));
  const int tipo = static_cast<int>(rtl::StrToInt(Copy(t, 16, 1)));
  db::Database& banco = BancoDaBiblioteca();

  // The parameter picks the conference rule: 1 asks for the last conference of this side and for
  // its release, 2 refuses when any sequence is returned as lacking a conference, and other values
  // check nothing.
  switch (ParametroEntrada(QStringLiteral("BLOQUEIA_QUARTEIO_PESAGEM_CONF")).toInt()) {
    case 1:
      if (const auto c = weighing::UltimaConferenciaCarcaca(banco, idRegistro, nBanda); !c) {
        recusa(RecusaLeitura::SemConferencia);
      } else if (c->idLiberada == 0) {
        // Both weights go into dados before the refusal because its message shows them.
        dados.pesoFrio = rtl::FloatToStr(c->pesoConferencia);
        dados.pesoQuente = rtl::FloatToStr(c->pesoQuente);
        recusa(RecusaLeitura::ConferenciaBloqueada);
      }
      break;
    case 2:
      dados.sequencias = weighing::SequenciasSemConferencia(banco, idRegistro, nBanda);
      if (!dados.sequencias.isEmpty()) recusa(RecusaLeitura::CamaraNaoLiberada);
      break;
    default:
      break;
  }

  // The label's details; a record that does not exist reads as zeros.
  weighing::AbreDadosEtiqueta(*Q_DadosEtiqueta, idRegistro, nBanda, tipo);
  // Taken once, right after the query is opened; campo then answers null for every column when
  // there is no row, so the field is never read without a record.
  const bool temLinha = !Q_DadosEtiqueta->Eof();
  const auto campo = [this, temLinha](const char* nome) {
    return temLinha ? Q_DadosEtiqueta->FieldByName(QString::fromLatin1(nome)).AsVariant()
                    : rtl::Variant::null();
  };
  const double idEspecie = campo("ID_ESPECIE").toDouble();
  const double materiaPrima = campo("SEQUENCIAL_PRODUTO").toDouble();
  const double produtoCarcaca = campo("SEQUENCIAL_PRODUTO_CARCACA").toDouble();
  const rtl::Variant dataEtiqueta = campo("DATA_ABATE");
  dados.descricaoProduto = rtl::VarToStr(campo("DESCRICAO_PRODUTO"));

  if (quarteio) {
    // A new kind of piece needs a new product.
    auto* q = static_cast<TF_QuarteioDetalhe*>(this);
    const double tipoLinha = campo("TIPO").toDouble();
    // Either a different piece type or a different species drops the product. With the entry
    // empty, the look-ups further down may fill in the product that fits the new piece.
    if (tipoLinha != q->vtipoPecaOld || idEspecie != q->vidEspecieOld) {
      q->vtipoPecaOld = tipoLinha;
      q->vidEspecieOld = idEspecie;
      edtProduto->clear();
      txtProduto->clear();
    }
  }

  // Three outcomes: no value means the raw material is not in the order, an empty value means the
  // order has no date to compare, and a date must be the label's own day. The test is for
  // non-zero, so a day earlier and a day later are both refused.
  if (const auto dataOrdem = weighing::DataAbateMateriaPrimaOrdem(banco, materiaPrima, OrdemEntrada());
      !dataOrdem) {
    recusa(RecusaLeitura::MateriaPrimaForaOrdem);
  } else if (!dataOrdem->isEmpty() && weighing::DiasDesdeAbate(dataOrdem->toDateTime(), dataEtiqueta) != 0) {
    dados.dataAbate = rtl::VarToStr(dataEtiqueta);
    recusa(RecusaLeitura::DataAbateForaOrdem);
  }

  // Read from the edit at each use, since the steps below may enter a product themselves; a copy
  // taken once would go stale.
  const auto produto = [this] { return edtProduto->text().trimmed(); };
  if (!erro && !produto().isEmpty() &&
      !weighing::ProdutoNaOrdem(banco, OrdemEntrada(), BuscaSequencialProduto(produto()))) {
    // Replaces the label's product description with that of the entered product, the one this
    // refusal is about.
    dados.descricaoProduto =
        rtl::VarToStr(BuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_PRODUTO"), QString(), produto()));
    recusa(RecusaLeitura::ProdutoForaOrdem);
  }

  // Zero stands for a label without a carcass product, and the family check is skipped. Otherwise
  // no matching code refuses an entered product, while a single match fills an empty entry; with
  // several matches and an empty entry nothing is chosen.
  if (!erro && produtoCarcaca != 0) {
    TF_EntradaPesagem* e = Entrada();
    const QStringList codigos =
        weighing::ProdutosMateriaPrimaFamilia(banco, e->id_familia, produtoCarcaca, produto(), OrdemEntrada(),
                                              t.size() > 15 ? TiposPecaPermitidos(tipo) : QString());
    if (codigos.isEmpty() && !produto().isEmpty()) {
      dados.descricaoProduto = rtl::VarToStr(campo("DESCRICAO_PRODUTO_ESTOQUE"));
      dados.codigoFamilia = e->codigo_familia;
      dados.descricaoFamilia = e->descricao_familia;
      recusa(RecusaLeitura::ForaMateriaPrimaFamilia);
      // The exit handler unlocks the product entry after an accepted label only, so the quartering
      // screen unlocks it here to let another product be entered.
      if (quarteio) {
        btnProduto->setEnabled(true);
        TravaEdit(edtProduto, false);
        Foca(edtProduto);
      }
    } else if (codigos.size() == 1 && produto().isEmpty()) {
      edtProduto->setText(codigos.first());
      edtProdutoExit();
    }
  }

  if (quarteio && produto().isEmpty()) {
    const QStringList codigos = weighing::ProdutosDaEspecieNaOrdem(banco, idEspecie, OrdemEntrada(), tipo);
    // A product is entered only when it is the sole candidate and the call came from the label
    // edit; with two or more the choice stays with the operator.
    if (codigos.size() == 1 && edit == edtManualID) {
      edtProduto->setText(codigos.first());
      edtProdutoExit();
    }
  }

  if (!erro && !produto().isEmpty() &&
      !weighing::EspecieCadastradaProduto(banco, BuscaSequencialProduto(produto()), idEspecie))
    recusa(RecusaLeitura::EspecieNaoPermitida);

  if (!erro && !produto().isEmpty()) {
    const double sequencial = BuscaSequencialProduto(produto());
    const rtl::Variant ignorar =
        BuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("IGNORAR_SEXO"),
                   QStringLiteral("SEQUENCIAL_PRODUTO"), QString(), sequencial);
    const QString sexoProduto =
        rtl::VarToStr(BuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("SEXO"),
                                 QStringLiteral("CODIGO_PRODUTO"), QString(), produto()));
    // An empty IGNORAR_SEXO counts as not ignoring, and testing for empty first keeps toInt off an
    // empty value. Only a flag of exactly 1 skips the comparison.
    if ((ignorar.isEmpty() || ignorar.toInt() != 1) && rtl::VarToStr(campo("SEXO")) != sexoProduto)
      recusa(RecusaLeitura::SexoDiferente);
  }

  // The product's own exit runs only for an accepted label read from the label edit; a caller
  // passing another edit gets the checks without it.
  if (!produto().isEmpty() && !erro && edit == edtManualID) edtProdutoExit();
}

void TF_PesagemDetalhe::LeituraDaCarcaca(double idEspecie, double idLinhaAbate, double sequencialProduto,
                                         std::optional<int> peca) {
  // Without a read scope nothing is fetched ahead, and the checks in LerEtiqueta make their
  // queries themselves.
  if (!leiturasDaPeca_) return;
  db::Database& banco = BancoDaBiblioteca();
  // The scope is given references, so the queries are held by pointer: they keep their addresses
  // while the vector grows, and they live until the scope has been opened.
  std::vector<std::unique_ptr<db::Query>> consultas;
  consultas.push_back(weighing::ConsultaDescricaoEspecie(banco, idEspecie));
  // Matches the check in LerEtiqueta, which asks about the slaughter line only when it is not 0.
  if (idLinhaAbate != 0)
    consultas.push_back(weighing::ConsultaLinhaAbatePermitida(banco, sequencialProduto, idLinhaAbate));
  consultas.push_back(weighing::ConsultaEspeciePermitida(banco, sequencialProduto, idEspecie));
  // The carcass's age is counted from now.
  consultas.push_back(ConsultaDataHoraServidor());
  // The product's family for the piece type (none that is no number: the
  // label's check refuses it).
  if (peca) {
    consultas.push_back(std::make_unique<db::Query>(banco));
    weighing::PreparaParametroRendimento(*consultas.back(), *peca, sequencialProduto);
  }
  // The record stage's P.A. rule for a piece that is no P.A. piece: the
  // product's hindquarter flag and the side's P.A. weighing.
  if (peca && !weighing::PecaPA(*peca)) {
    consultas.push_back(weighing::ConsultaProdutoQuartoTraseiro(banco, sequencialProduto));
    // Uses the record and side in U, so the caller must set both before calling this method.
    consultas.push_back(weighing::ConsultaPABaixada(banco, U.IdRegistroAbate, U.Banda));
  }
  // The order item and weight range of a product the piece's look-ups had
  // not read.
  if (sequencialProduto != seqAdiante_) ItemDoProdutoAdiante(consultas, sequencialProduto);
  db::ReadScope& leituras = *leiturasDaPeca_;
  for (auto& q : consultas) leituras.add(*q);
  leituras.open();
}

// Re-checks the label before a weighing is recorded and reports through erro. The order matters:
// the record and side go into U first, the slaughter record follows, then the read-ahead, and then
// the checks that use those answers. An empty label, or a profile without label reading, returns
// with erro false.
void TF_PesagemDetalhe::LerEtiqueta() {
  erro = false;
  if (!perfil_.leituraEtiqueta) return;  // the boning line reads no carcass label
  const bool gancheira = Tela() == TelaPesagem::Gancheira;
  QString t = edtManualID->text().trimmed();
  if (t.isEmpty()) return;
  // A loose P.A. piece has no slaughter record: it goes on as the entry left it.
  if (t == QStringLiteral("PA") && U.TipoPeca == 9 && U.EtiquetaLida) return;
  CodBarra = t;
  if (chkManual->isChecked() && t.size() < weighing::kTamanhoEtiquetaCarcaca) {
    // The count must be taken before the padding, since t has its full length afterwards and the
    // difference would be 0.
    qtd_dig = weighing::kTamanhoEtiquetaCarcaca - static_cast<int>(t.size());
    t = weighing::PreencheEtiquetaDigitada(t);
    CodBarra = t;
    edtManualID->setText(t);
  }
  // A refusal: its flags, the hook-rack scale stops unless told otherwise.
  const auto recusa = [&](bool limpaProduto, bool paraBalanca = true) {
    if (limpaProduto) edtProduto->clear();
    edtManualID->clear();
    erro_codigo_barras = true;
    erro = true;
    if (gancheira && paraBalanca) Pesando = false;
  };
  if (weighing::EtiquetaInvalida(t, QtdDigitosCodigoBarras(Q_ParametoCodigoBarras))) {
    MostrarMensagemTela(this, weighing::TextoCodigoBarrasInvalido(), 24);
    edtManualID->clear();
    Foca(edtManualID);
    erro = true;
    if (gancheira) Pesando = false;
    return;
  }
  QString banda = Copy(t, 15, 1);
  // A side given as 1 or 2 passes through unchanged, so both spellings of a side end as the same
  // number in U.Banda.
  banda.replace(u'A', u'1').replace(u'B', u'2');
  U.IdRegistroAbate = weighing::NumeroDaEtiqueta(Copy(t, 2, 13));
  U.Banda = weighing::NumeroDaEtiqueta(banda);
  db::Database& banco = BancoDaBiblioteca();

  const weighing::RegistroAbateCarcaca registro = weighing::LeRegistroAbate(banco, U.IdRegistroAbate);
  id_especie = registro.idEspecie;
  U.DataAbate = registro.dataAbate;
  // Any side other than 1 takes the B columns at this point; sides other than 1 and 2 are refused
  // further down.
  id_linha_abate = U.Banda == 1 ? registro.idLinhaAbate : registro.idLinhaAbateB;
  descricao_linha = U.Banda == 1 ? registro.descricaoLinha : registro.descricaoLinhaB;
  const double sequencial = BuscaSequencialProduto(edtProduto->text().trimmed());
  // Placed here because it needs the species, the line and the values in U, and has to come before
  // the description, line and species checks that ask for the same data.
  LeituraDaCarcaca(id_especie, id_linha_abate, sequencial, weighing::DecodificaEtiquetaCarcaca(t).TipoPeca);
  descricao_especie = weighing::DescricaoEspecie(banco, id_especie);

  if (id_linha_abate != 0 && !weighing::LinhaAbatePermitida(banco, sequencial, id_linha_abate)) {
    MostrarMensagemTelaLinhas(this, weighing::TextoLinhaNaoPermitida(descricao_linha), 12, 0);
    Foca(edtManualID);
    erro = true;
    return;
  }
  if (!weighing::EspeciePermitida(banco, sequencial, id_especie)) {
    MostrarMensagemTelaLinhas(this, weighing::TextoEspecieNaoPermitida(descricao_especie), 12, 0);
    Foca(edtManualID);
    erro = true;
    if (gancheira) Pesando = false;
    return;
  }

  // Tells whether the given side and piece of this carcass were read already, and raises the
  // refusal itself, so callers just return. For a label ending in A3 the first call asks for A3.
  const auto jaLida = [&](const QString& campo) {
    weighing::AbreRegistroAbate(*Q_RegistroAbate, U.IdRegistroAbate, campo);
    if (Q_RegistroAbate->Eof()) return false;
    MostrarMensagemTela(this, weighing::TextoEtiquetaJaLida(), 28);
    recusa(true);
    return true;
  };
  if (jaLida(Copy(t, 15, 2))) return;

  const int dias = weighing::DiasDesdeAbate(DataHoraServidorDaTarefa(), U.DataAbate);
  const rtl::Variant limite = LinhaEntrada(QStringLiteral("DIAS_LIMITE_DATA_ABATE"));
  // The limit itself still passes: with 10, an age of 10 days is accepted and 11 is refused. An
  // empty limit counts as 0, so only a carcass slaughtered the same day gets through.
  if (dias > (limite.isEmpty() ? 0 : limite.toInt())) {
    MostrarMensagemPadrao(weighing::TextoIdadeCarcaca(dias, rtl::VarToStr(limite)), 18, false);
    recusa(true);
    // The refusal above stops the scale on the hook-rack screen only; an overdue carcass stops it
    // on the other screen too.
    Pesando = false;
    return;
  }

  // A product made of several pieces of the side is refused when any of
  // them was read already.
  const int peca = weighing::NumeroDaEtiqueta(Copy(t, 16, 1));
  weighing::AbreVerificaComposicao(*Q_VerificaComposicao, edtProduto->text(), peca);
  // The references are gathered first so that their flags can be read in one go before they are
  // checked one by one.
  QStringList referencias;
  for (Q_VerificaComposicao->First(); !Q_VerificaComposicao->Eof(); Q_VerificaComposicao->Next())
    referencias << Q_VerificaComposicao->FieldByName(QStringLiteral("REFERENCIA")).AsString();
  // The components' read flags go out together.
  if (leiturasDaPeca_ && !referencias.isEmpty()) {
    std::vector<std::unique_ptr<db::Query>> flags;
    for (const QString& referencia : referencias) {
      flags.push_back(std::make_unique<db::Query>(banco));
      // Side and reference together name the flag: reference 4 on a label of side A asks for A4.
      weighing::PreparaRegistroAbate(*flags.back(), U.IdRegistroAbate, Copy(t, 15, 1) + referencia);
      leiturasDaPeca_->add(*flags.back());
    }
    leiturasDaPeca_->open();
  }
  for (const QString& referencia : referencias)
    if (jaLida(Copy(t, 15, 1) + referencia)) return;

  if (U.Banda != 1 && U.Banda != 2) {
    MostrarMensagemTela(this, weighing::TextoCodigoBarrasInvalido(), 28);
    recusa(false);
    return;
  }

  // Set only after the checks above, so a label refused by them leaves the former piece type; the
  // traceability query below needs the new one.
  U.TipoPeca = peca;
  const std::optional<weighing::PesagemCarcaca> pesagem =
      weighing::LePesagemCarcaca(banco, U.IdRegistroAbate);
  if (!pesagem) {
    U.HistoricoEstoque = weighing::HistoricoSemPesagemCarcaca();
    MostrarMensagemTela(this, weighing::TextoSemPesagemCarcaca(), 18);
    recusa(false);
    return;
  }

  if (const auto motivo = weighing::VerificaMotivosDesclassificacao(
          pesagem->motivos,
          static_cast<int>(ParametroEntrada(QStringLiteral("UTILIZA_BLOQ_MOT_DESCLAS_QUART")).toInt()),
          Siglas(Q_ParametroQuarteioProdutoMotivo), Siglas(Q_MotivoDesclassificacaoProduto))) {
    MostrarMensagemPadrao(motivo->texto, motivo->tamanho, true);
    recusa(false, !motivo->primeiroModo);
  }

  weighing::AbreVerificaRastreabilidade(*Q_VerificaRastreabilidade, U.IdRegistroAbate, U.TipoPeca, U.Banda);
  // A row here means this record, piece and side already has its traceability entry, so the label
  // counts as read.
  if (!Q_VerificaRastreabilidade->Eof()) {
    MostrarMensagemTela(this, weighing::TextoEtiquetaJaLida(), 28);
    recusa(true);
    return;
  }
  U.IdCarcacaPesagem = static_cast<int>(pesagem->idCarcacaPesagem);
  U.SexoCarcaca = pesagem->sexo;
  // The date of the carcass weighing replaces the one from the slaughter record, which served for
  // the age check.
  U.DataAbate = pesagem->dataAbate;
  U.EtiquetaLida = true;
  // The button's caption serves as the state of the weighing: while it offers to close, a weighing
  // is open and readings are let through again. Changing that caption elsewhere changes this test.
  if (btnAbrirPesagem->text() == CaptionEncerrar()) Pesando = true;
}
