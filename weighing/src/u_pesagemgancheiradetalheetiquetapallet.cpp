/*
 * Asks for a rack number, shows the rack's totals and prints its label through the open hook
 * weighing screen. A typed text passes from edtEtiquetaExit to CarregaTexto, which has
 * NumeroPallet turn it into an id, and CarregaEtiquetaPallet then queries and shows the rack.
 * FormShow sets the origin that this query filters by, so it must run before a rack is loaded.
 * Printing parses the edit again instead of using the loaded row.
 */
#include "weighing/u_pesagemgancheiradetalheetiquetapallet.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/dbgrid.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "weighing/u_pesagemdetalhe.h"

TF_PesagemGancheiraDetalheEtiquetaPallet* F_PesagemGancheiraDetalheEtiquetaPallet = nullptr;

TF_PesagemGancheiraDetalheEtiquetaPallet::TF_PesagemGancheiraDetalheEtiquetaPallet(QWidget* owner)
    : TF_DialogoLeitor(owner), Q_Etiqueta(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_PesagemGancheiraDetalheEtiquetaPallet"));
  setCaption(QStringLiteral("Etiqueta Pallet"));
  TeclasOkCancela();
  MontaConfigurar();
  ui::on(btnConfigurar, &QToolButton::clicked, this, [this] { btnConfigurarClick(); });

  lblPallet = LinhaDetalhe(QStringLiteral("lblPallet"), QStringLiteral("Pallet"));
  lblData = LinhaDetalhe(QStringLiteral("lblData"), QStringLiteral("Data"));
  lblQuantidade = LinhaDetalhe(QStringLiteral("lblQuantidade"), QStringLiteral("Qtde Etiqueta"));
  lblPesoLiquido = LinhaDetalhe(QStringLiteral("lblPesoLiquido"), QStringLiteral("Peso Líquido"));
  lblUsuario = LinhaDetalhe(QStringLiteral("lblUsuario"), QStringLiteral("Usuário"));

  ui::on(rdbEntradaLeitor, &QRadioButton::clicked, this, [this] { rdbEntradaLeitorClick(); });
  ui::on(rdbEntradaManual, &QRadioButton::clicked, this, [this] { rdbEntradaManualClick(); });

  // The rack's pieces of the screen's origin still standing; the sums
  // without trailing zeros, as the ERP's numbers print.
  Q_Etiqueta->setSQL(
      QStringLiteral("SELECT trim_scale(sum(nvl(le.quantidade, 0))) qtd_pecas, "
                     "trim_scale(sum(nvl(q.peso, 0))) peso_liquido, le.id_pallet,\n"
                     "       p.data_abertura, p.usuario_abertura\n"
                     "  FROM kovar_pcp.quarteio q\n"
                     "  JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = q.codigo_almoxarifado\n"
                     "  LEFT JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n"
                     "  JOIN kovar_pcp.pallet p ON p.id_pallet = le.id_pallet\n"
                     " WHERE q.data_estorno IS NULL\n"
                     "   AND q.origem = :origem\n"
                     "   AND le.id_pallet = :id_pallet\n"
                     " GROUP BY le.id_pallet, p.data_abertura, p.usuario_abertura"));
  // Must come after the LinhaDetalhe calls, since it writes to the labels they create.
  LimpaDadosPallet();
}

TF_PesagemGancheiraDetalheEtiquetaPallet::~TF_PesagemGancheiraDetalheEtiquetaPallet() = default;

// Looked up again at each use instead of being stored. Null means that neither screen is open;
// FormShow tolerates that, and SpeedButton2Click turns it into an error.
TF_PesagemDetalhe* TF_PesagemGancheiraDetalheEtiquetaPallet::Tela() {
  if (F_PesagemGancheiraDetalhe) return F_PesagemGancheiraDetalhe;
  return F_PesagemGancheiraDetalheCorteMenor;
}

// Accepts digits with an optional leading "P" in either case and spaces around both: " P00123 "
// gives 123, while "12P", "-5" and "1.5" are refused. The limit of 15 digits keeps the number
// exact, as a double holds every integer of that length. On false, id_pallet is left unchanged.
bool TF_PesagemGancheiraDetalheEtiquetaPallet::NumeroPallet(const QString& texto, double& id_pallet) {
  QString t = rtl::Trim(texto);
  if (t.startsWith(u'P', Qt::CaseInsensitive)) t = rtl::Trim(t.mid(1));
  if (t.isEmpty() || t.size() > 15) return false;
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return false;
  id_pallet = t.toDouble();
  return true;
}

void TF_PesagemGancheiraDetalheEtiquetaPallet::FormShow() {
  TF_PesagemDetalhe* tela = Tela();
  // Set before the text is loaded at the end of this method, because CarregaEtiquetaPallet counts
  // only the pieces of this origin.
  origem = F_PesagemGancheiraDetalhe ? QStringLiteral("G") : QStringLiteral("C");
  if (tela) parametroPeriferico = tela->parametroPeriferico;
  MostraEntrada();
  confirmaEstorno = false;
  // A number already in the edit is loaded at once, without waiting for the user to leave the
  // field.
  if (!edtEtiqueta->text().isEmpty()) CarregaTexto(edtEtiqueta->text());
}

void TF_PesagemGancheiraDetalheEtiquetaPallet::LimpaDadosPallet() {
  for (QLabel* l : {lblPallet, lblData, lblQuantidade, lblUsuario}) l->clear();
  // The weight goes back to a zero, not to a blank like the other labels.
  lblPesoLiquido->setText(QStringLiteral("0.0"));
}

// Reader mode: the edit takes what the reader sends and loads nothing.
void TF_PesagemGancheiraDetalheEtiquetaPallet::rdbEntradaLeitorClick() {
  TravaEdicao(edtEtiqueta, true, false);
  LimpaDadosPallet();
  btnConfigurar->setEnabled(true);
}

// No rack is shown after the change of mode, so printing is blocked until a number has been
// loaded.
void TF_PesagemGancheiraDetalheEtiquetaPallet::rdbEntradaManualClick() {
  TravaEdicao(edtEtiqueta, false, false);
  LimpaDadosPallet();
  SpeedButton2->setEnabled(false);
  btnConfigurar->setEnabled(false);
}

void TF_PesagemGancheiraDetalheEtiquetaPallet::edtEtiquetaExit() {
  // In reader mode, leaving the edit must not start a lookup.
  if (!rdbEntradaManual->isChecked()) return;
  LimpaDadosPallet();
  const QString texto = edtEtiqueta->text();
  if (texto.isEmpty()) {
    SpeedButton2->setEnabled(false);
    return;
  }
  QString t = rtl::Trim(texto);
  // Typing "P123" leaves 123 in the edit. A text without the prefix stays as typed, spaces
  // included, because NumeroPallet trims it anyway.
  if (t.startsWith(u'P', Qt::CaseInsensitive)) edtEtiqueta->setText(t.mid(1));
  CarregaTexto(edtEtiqueta->text());
}

// A text that names no rack is a rack that does not exist, not an error.
void TF_PesagemGancheiraDetalheEtiquetaPallet::CarregaTexto(const QString& texto) {
  double id = 0;
  // id is meaningful only when this returns true; otherwise the zero above is not used and the
  // user is told that the label does not exist.
  if (NumeroPallet(texto, id)) {
    CarregaEtiquetaPallet(id);
    return;
  }
  MostraMensagemEtiqueta(TextoInexistente());
  SpeedButton2->setEnabled(false);
}

void TF_PesagemGancheiraDetalheEtiquetaPallet::CarregaEtiquetaPallet(double id_pallet) {
  db::Query& q = *Q_Etiqueta;
  q.Close();
  q.ParamByName(QStringLiteral("id_pallet")).setAsFloat(id_pallet);
  q.ParamByName(QStringLiteral("origem")).setAsString(origem);
  q.Open();
  // With GROUP BY, a rack without matching weighings gives no row at all, not a row of empty sums,
  // so Eof is enough to detect it. The SQL reaches the rack through the box, so a weighing without
  // a box is not part of the totals.
  if (q.Eof()) {
    MostraMensagemEtiqueta(TextoInexistente());
    SpeedButton2->setEnabled(false);
    return;
  }
  const auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
  // Dates and quantities as the grids show them, weights with three decimals.
  const auto mostra = [&q](const char* nome) { return ui::displayText(q.FieldByName(QString::fromLatin1(nome))); };
  const auto peso = [&q](const char* nome) { return ui::weightText(q.FieldByName(QString::fromLatin1(nome))); };
  lblPallet->setText(campo("ID_PALLET"));
  lblData->setText(mostra("DATA_ABERTURA"));
  lblQuantidade->setText(mostra("QTD_PECAS"));
  lblPesoLiquido->setText(peso("PESO_LIQUIDO"));
  lblUsuario->setText(campo("USUARIO_ABERTURA"));
  SpeedButton2->setEnabled(true);
}

void TF_PesagemGancheiraDetalheEtiquetaPallet::SpeedButton2Click(QObject* Sender) {
  // An abort is swallowed and other standard exceptions become one warning, so in both cases
  // control goes on to the base handler at the end.
  try {
    // A scanned rack label keeps its "P": it names the same rack.
    double id = 0;
    if (!NumeroPallet(edtEtiqueta->text(), id))
      throw rtl::EConvertError(QStringLiteral("'") + edtEtiqueta->text() +
                               QStringLiteral("' is not a valid number"));
    // Asked for again at the click, because the screen seen by FormShow need not still be open.
    TF_PesagemDetalhe* tela = Tela();
    if (!tela) throw rtl::Exception(QStringLiteral("Tela de pesagem não encontrada"));
    tela->ImprimeEtiquetaPallet(id);
  } catch (const rtl::EAbort&) {
    // Already told (silent abort): the dialog still closes.
  } catch (const std::exception&) {
    ui::MessageDlg(TextoErroImpressao(), ui::MsgType::Warning, ui::mbOK);
  }
  TF_DialogoLeitor::SpeedButton2Click(Sender);
}
