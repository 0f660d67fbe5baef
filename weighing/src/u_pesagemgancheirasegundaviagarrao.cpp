/*
 * Reprints the labels of one carcass, found by slaughter date and sequence. Confirming checks the
 * form, writes the ticked pieces and bands to KOVAR.CLAUSULA_IN as lists 1 and 2, then reads the
 * carcass, the company's parameters and the SQL stored with the label layout. A new-style layout
 * goes to TGeraEtiquetaTesteira; any other is rendered here and sent to the chosen port.
 * Q_RegistroAbate must stay open on its row, since VinculaRegistroAbate binds later queries from
 * it, and Q_Sql must stay open so that its columns can be read. The port is kept in an INI file
 * between uses.
 */
#include "weighing/u_pesagemgancheirasegundaviagarrao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_leiturasetiqueta.h"
#include "peripherals/u_portaimpressao.h"
#include "printing/stationmap.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "system/inifile.h"
#include "ui/dateedit.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/numedit.h"
#include "weighing/u_pesagemimpressora.h"

TF_PesagemGancheiraSegundaViaGarrao* F_PesagemGancheiraSegundaViaGarrao = nullptr;

namespace {

const QString kSecao = QStringLiteral("F_PesagemGancheiraSegundaViaGarrao");
const QString kChave = QStringLiteral("PORT");
const QString kCaptionInformacao = QStringLiteral("..::Informação::..");

void informa(const QString& texto) { ui::MessageBox(texto, kCaptionInformacao, ui::MB_ICONINFORMATION); }

QString textoSemDados() {
  return QStringLiteral(
      "ATENÇÃO! Não foi encontrado dados para a Data Abate e Sequencia informada. Por favor verifique.");
}

// Truncation makes a fraction count as zero too: 0.9 gives true, 1.2 gives false.
bool ehZeroOuNulo(const rtl::Variant& v) { return v.isEmpty() || std::trunc(v.toDouble()) == 0; }

}  // namespace

// No loaded file or no key gives an empty string, which FormShow takes as no stored port.
QString LePortaSegundaViaGarrao() {
  const std::optional<sys::IniFile> ini = sys::IniFile::load(ArquivoPortaImpressao());
  if (!ini) return QString();
  return ini->value(kSecao, kChave).value_or(QString());
}

// Changes one key in the loaded contents and saves the whole file back. Unlike the read, a failed
// load or save throws.
void GravaPortaSegundaViaGarrao(const QString& porta) {
  const QString arquivo = ArquivoPortaImpressao();
  std::optional<sys::IniFile> ini = sys::IniFile::load(arquivo);
  if (!ini) throw rtl::Exception(QStringLiteral("Cannot open file \"%1\"").arg(arquivo));
  ini->setValue(kSecao, kChave, porta);
  if (!ini->save(arquivo)) throw rtl::Exception(QStringLiteral("Cannot create file \"%1\"").arg(arquivo));
}

// The query passed in becomes a derived table, so it must return columns named ORIGEM and BANDA;
// the caller checks this first. Its parameters stay in the text and still have to be bound.
QString FiltraPecasBandasGarrao(const QString& sql) {
  return QStringLiteral("SELECT T.*\n  FROM (") + sql + QStringLiteral(" ) T\n") +
         QStringLiteral(" WHERE ORIGEM IN (SELECT NUMERO FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 1)\n") +
         QStringLiteral("   AND BANDA  IN (SELECT CARACTER FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 2)");
}

TF_PesagemGancheiraSegundaViaGarrao::TF_PesagemGancheiraSegundaViaGarrao(QWidget* owner)
    : TF_Single_Form5(owner),
      registro_(std::make_unique<db::Query>(BancoDaBiblioteca())),
      parametro_(std::make_unique<db::Query>(BancoDaBiblioteca())),
      sql_(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_PesagemGancheiraSegundaViaGarrao"));
  setWindowTitle(Caption());
  // These pointers only borrow the queries; the unique_ptr members own them, so they must not be
  // deleted and are valid as long as the form.
  Q_RegistroAbate = registro_.get();
  Q_ParametroGado = parametro_.get();
  Q_Sql = sql_.get();

  B_Confirmar = barra_.botao(QStringLiteral("B_Confirmar"), QStringLiteral("&Confirmar"), QString(), B_Sair);

  auto* layout = new QVBoxLayout(clientArea());
  auto* dados = new QFormLayout;
  edtDataAbate = new ui::DateEdit(clientArea());
  edtDataAbate->setObjectName(QStringLiteral("edtDataAbate"));
  edtSequencia = new ui::TNumEdit(clientArea());
  edtSequencia->setObjectName(QStringLiteral("edtSequencia"));
  edtSequencia->setDecimals(0);
  edtSequencia->setShowSeparator(true);
  dados->addRow(QStringLiteral("Data Abate"), edtDataAbate);
  dados->addRow(QStringLiteral("Sequência"), edtSequencia);
  layout->addLayout(dados);

  // Each box starts ticked, so a reprint covers all pieces and both bands unless the user narrows
  // it. The client area is the Qt parent and deletes the boxes.
  const auto marca = [this](QLayout* onde, const QString& nome, const QString& texto) {
    auto* c = new QCheckBox(texto, clientArea());
    c->setObjectName(nome);
    c->setChecked(true);
    onde->addWidget(c);
    return c;
  };
  auto* pecas = new QGroupBox(QStringLiteral("Peças"), clientArea());
  auto* linhaPecas = new QHBoxLayout(pecas);
  chkTraserio = marca(linhaPecas, QStringLiteral("chkTraserio"), QStringLiteral("Traseiro"));
  chkPontaAgulha = marca(linhaPecas, QStringLiteral("chkPontaAgulha"), QStringLiteral("Ponta De Agulha"));
  chkDianteiro = marca(linhaPecas, QStringLiteral("chkDianteiro"), QStringLiteral("Dianteiro"));
  layout->addWidget(pecas);
  auto* bandas = new QGroupBox(QStringLiteral("Bandas"), clientArea());
  auto* linhaBandas = new QHBoxLayout(bandas);
  chkBandaA = marca(linhaBandas, QStringLiteral("chkBandaA"), QStringLiteral("A"));
  chkBandaB = marca(linhaBandas, QStringLiteral("chkBandaB"), QStringLiteral("B"));
  layout->addWidget(bandas);

  auto* portas = new QFormLayout;
  cmbPortaImpressora = new QComboBox(clientArea());
  cmbPortaImpressora->setObjectName(QStringLiteral("cmbPortaImpressora"));
  // This combo is not editable, so the text that FormClose saves comes from this list.
  cmbPortaImpressora->addItems(TF_PesagemImpressora::PortasOferecidas());
  portas->addRow(QStringLiteral("Porta"), cmbPortaImpressora);
  layout->addLayout(portas);

  ui::on(B_Confirmar, &QToolButton::clicked, this, [this] { B_ConfirmarClick(B_Confirmar); });
  resize(430, 260);
}

TF_PesagemGancheiraSegundaViaGarrao::~TF_PesagemGancheiraSegundaViaGarrao() {
  // The global is cleared only if it points here, so destroying another instance leaves it alone.
  if (F_PesagemGancheiraSegundaViaGarrao == this) F_PesagemGancheiraSegundaViaGarrao = nullptr;
}

void TF_PesagemGancheiraSegundaViaGarrao::FormShow() {
  TF_Single_Form5::FormShow();
  // The first port is selected beforehand as the fallback for a stored port that is missing or no
  // longer offered. The search ignores case, so a stored "lpt1" still selects LPT1.
  cmbPortaImpressora->setCurrentIndex(0);
  const QString guardada = LePortaSegundaViaGarrao();
  const int i = guardada.isEmpty() ? -1 : cmbPortaImpressora->findText(guardada, Qt::MatchFixedString);
  if (i >= 0) cmbPortaImpressora->setCurrentIndex(i);
}

// The port is saved on closing, whether or not anything was printed. A failed write leaves here as
// an exception.
void TF_PesagemGancheiraSegundaViaGarrao::FormClose() {
  GravaPortaSegundaViaGarrao(cmbPortaImpressora->currentText());
}

// All four checks come before the lists are touched, so a refused confirmation leaves
// KOVAR.CLAUSULA_IN as it was.
void TF_PesagemGancheiraSegundaViaGarrao::B_ConfirmarClick(QObject*) {
  // ImprimeEtiquetasGarrao dereferences this optional date without testing it again, so it depends
  // on this check.
  if (!edtDataAbate->Date()) {
    informa(QStringLiteral("ATENÇÃO! É necessário informar a Data do Abate. Por favor verifique."));
    return;
  }
  if (edtSequencia->Value() <= 0) {
    informa(QStringLiteral("ATENÇÃO! É necessário informar a Sequencia do Abate. Por favor verifique."));
    return;
  }
  // With no piece ticked, list 1 would be empty and the ORIGEM filter would match no row; the
  // bands check below does the same for list 2.
  if (!chkTraserio->isChecked() && !chkPontaAgulha->isChecked() && !chkDianteiro->isChecked()) {
    informa(QStringLiteral("É necessário informar uma das peças para realizar a impressão!"));
    return;
  }
  if (!chkBandaA->isChecked() && !chkBandaB->isChecked()) {
    informa(QStringLiteral("É necessário informar uma das bandas para realizar a impressão!"));
    return;
  }
  // Both lists are emptied first, as values from an earlier confirmation would widen the filter.
  LimpaClausulaIn(1);
  LimpaClausulaIn(2);
  // The numbers are compared with ORIGEM and the letters with BANDA. With Traseiro, Dianteiro and
  // A ticked, list 1 holds 1 and 3 and list 2 holds A, so a row with ORIGEM 2 or BANDA B is
  // dropped.
  if (chkTraserio->isChecked()) InsereClausulaIn(1, rtl::Variant(1));
  if (chkPontaAgulha->isChecked()) InsereClausulaIn(1, rtl::Variant(2));
  if (chkDianteiro->isChecked()) InsereClausulaIn(1, rtl::Variant(3));
  if (chkBandaA->isChecked()) InsereClausulaIn(2, rtl::Variant(QStringLiteral("A")));
  if (chkBandaB->isChecked()) InsereClausulaIn(2, rtl::Variant(QStringLiteral("B")));
  ImprimeEtiquetasGarrao();
}

// Binds by name, in upper case, so a layout's SQL may use the parameters in any order, spelling
// case or subset. Q_RegistroAbate must be open on the carcass row. An unknown name raises an error
// before the query is opened.
void TF_PesagemGancheiraSegundaViaGarrao::VinculaRegistroAbate(db::Query& q) {
  for (int i = 0; i < q.paramCount(); ++i) {
    db::Param& p = q.Params(i);
    const QString nome = p.name().toUpper();
    if (nome == QLatin1String("CRACHA"))
      p.setAsString(Q_RegistroAbate->FieldByName(QStringLiteral("cracha")).AsString());
    else if (nome == QLatin1String("DATA_ABATE"))
      p.setValue(Q_RegistroAbate->FieldByName(QStringLiteral("data_abate")).AsVariant());
    else if (nome == QLatin1String("EMPRESA"))
      p.setValue(Q_RegistroAbate->FieldByName(QStringLiteral("codigo_empresa")).AsVariant());
    else if (nome == QLatin1String("ID_CARCACA_PESAGEM"))
      p.setValue(Q_RegistroAbate->FieldByName(QStringLiteral("id_carcaca_pesagem")).AsVariant());
    else
      // Only the carcass's four values are known here.
      throw db::EDatabaseError(QStringLiteral("No value for parameter '") + p.name() + QLatin1Char('\''));
  }
}

// Each failed step shows a dialog and returns with nothing printed. The steps build on each other:
// the carcass gives the company, the company gives the layout, and the layout gives the SQL.
void TF_PesagemGancheiraSegundaViaGarrao::ImprimeEtiquetasGarrao() {
  db::Query& registro = *Q_RegistroAbate;
  registro.Close();
  registro.setSQL(QStringLiteral(
      "SELECT r.sequencia_abate, r.data_abate, r.cracha, r.codigo_empresa, r.id_carcaca_pesagem\n"
      "  FROM KOVAR_PEC.registro_abate r\n"
      " WHERE r.data_abate = :data_abate\n"
      "   AND r.sequencia_abate = :sequencia"));
  registro.ParamByName(QStringLiteral("data_abate")).setAsDateTime(*edtDataAbate->Date());
  registro.ParamByName(QStringLiteral("sequencia")).setAsFloat(edtSequencia->Value());
  registro.Open();
  // Only the first row is used, because the query is never advanced.
  if (registro.Eof()) {
    ui::MessageDlg(textoSemDados(), ui::MsgType::Error, ui::mbOK);
    return;
  }

  db::Query& parametro = *Q_ParametroGado;
  parametro.Close();
  // A null or zero quantity becomes one copy in the SQL itself. The LEFT JOIN keeps the parameter
  // row when its layout does not exist; ativo is then null and the layout is reported as inactive
  // below.
  parametro.setSQL(QStringLiteral(
      "SELECT CASE WHEN COALESCE(p.quantidade_etiquetas, 0) = 0 THEN 1 ELSE p.quantidade_etiquetas END\n"
      "         quantidade_etiquetas,\n"
      "       p.layout_etiqueta_classificacao, l.ativo etiqueta_classificacao_ativa, l.novo_layout\n"
      "  FROM KOVAR_PEC.parametros p\n"
      "  LEFT JOIN KOVAR_VEN.layout_exp l ON p.layout_etiqueta_classificacao = l.id_layout_exp\n"
      " WHERE p.codigo_empresa = :codigo_empresa"));
  parametro.ParamByName(QStringLiteral("codigo_empresa"))
      .setValue(registro.FieldByName(QStringLiteral("codigo_empresa")).AsVariant());
  parametro.Open();
  // Kept in a member because ImprimeLayoutFixo reads the port from there.
  porta = cmbPortaImpressora->currentText();

  // A company without a parameter row yields an empty value and so gets the same warning as one
  // without a layout. Past that check a row is known to exist, and the later field reads rely on
  // it.
  const rtl::Variant layoutClassificacao =
      parametro.Eof() ? rtl::Variant()
                      : parametro.FieldByName(QStringLiteral("layout_etiqueta_classificacao")).AsVariant();
  if (ehZeroOuNulo(layoutClassificacao)) {
    ui::MessageDlg(
        QStringLiteral("É necessário informar o layout e quantidade de etiquetas a ser impressa no "
                       "programa \"Parâmetros Compra de Gado\" !"),
        ui::MsgType::Warning, ui::mbOK);
    return;
  }
  const double layout = std::trunc(layoutClassificacao.toDouble());
  if (ehZeroOuNulo(parametro.FieldByName(QStringLiteral("etiqueta_classificacao_ativa")).AsVariant())) {
    ui::MessageDlg(QStringLiteral("O Layout (") + rtl::FloatToStr(layout) +
                       QStringLiteral(") encontra-se inativo! Por favor, verifique! "),
                   ui::MsgType::Error, ui::mbOK);
    return;
  }
  const int copias = int(parametro.FieldByName(QStringLiteral("quantidade_etiquetas")).AsInteger());
  const bool novoLayout = !ehZeroOuNulo(parametro.FieldByName(QStringLiteral("novo_layout")).AsVariant());
  // The data query is text stored with the layout. It runs once unfiltered, to learn whether the
  // carcass has data and which columns come back.
  QString sqlDados = BuscaCampo(QStringLiteral("KOVAR_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                QStringLiteral("ID_LAYOUT_EXP"), QString(), rtl::Variant(layout))
                         .toString();

  db::Query& dadosQuery = *Q_Sql;
  dadosQuery.Close();
  dadosQuery.setSQL(sqlDados);
  VinculaRegistroAbate(dadosQuery);
  dadosQuery.Open();
  if (dadosQuery.Eof()) {
    ui::MessageDlg(textoSemDados(), ui::MsgType::Error, ui::mbOK);
    return;
  }
  // Looks only at the current row, the first one. FindField comes first so that FieldByName is not
  // asked for a column the layout's SQL lacks.
  const auto temValor = [&dadosQuery](const QString& coluna) {
    return dadosQuery.FindField(coluna) && !dadosQuery.FieldByName(coluna).IsNull();
  };
  // The piece and band choice takes effect only when the first row has both values; otherwise the
  // SQL goes on unfiltered and the tick boxes change nothing.
  if (temValor(QStringLiteral("ORIGEM")) && temValor(QStringLiteral("BANDA")))
    sqlDados = FiltraPecasBandasGarrao(sqlDados);

  // The SQL text still holds its parameters, so the carcass values travel beside it in the label
  // record.
  if (novoLayout) {
    TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.qtdEtiquetas = copias;
    etq.sqlFixaImpressao = sqlDados;
    etq.portaImpressora = porta;
    etq.idLayoutImpressao = layout;
    etq.cracha = registro.FieldByName(QStringLiteral("cracha")).AsString();
    etq.dataAbate = registro.FieldByName(QStringLiteral("data_abate")).AsVariant();
    etq.codigoEmpresa = registro.FieldByName(QStringLiteral("codigo_empresa")).AsVariant();
    etq.idCarcacaPesagem = registro.FieldByName(QStringLiteral("id_carcaca_pesagem")).AsVariant();
    // A reprint labels boxes that exist: it never draws a box number.
    etq.numeroCaixa = QStringLiteral("ISENTO");
    TGeraEtiquetaTesteira::CriarEtq(etq, false);
    return;
  }
  ImprimeLayoutFixo(layout, copias, sqlDados);
}

QString TF_PesagemGancheiraSegundaViaGarrao::MontarExpressaoCampoGarrao(const TCampoLayout& campo,
                                                                        const TColunasLayout& colunas) {
  // Every field padded to its width; a "U" field is a constant here.
  TCampoLayout fixo = campo;
  // Only the copy is changed, so the caller's field keeps its own settings. A tipo of " V " is
  // trimmed for the test and stays as it is, while "U" becomes "C".
  fixo.fixo = rtl::Variant(1);
  fixo.eliminaEspacoVazio = rtl::Variant(0);
  if (rtl::Trim(fixo.tipo) != QLatin1String("V")) fixo.tipo = QStringLiteral("C");
  bool semUso = false;
  // The flag is required by the call, but its result is not used here.
  return MontarExpressaoCampoLayout(fixo, colunas, semUso);
}

// Turns the layout's fields into one SELECT over the data query, renders each row to bytes and
// sends them all in one go. The caller must have set porta and left Q_Sql open. A port failure is
// thrown, not returned.
void TF_PesagemGancheiraSegundaViaGarrao::ImprimeLayoutFixo(double idLayout, int copias,
                                                            const QString& sqlDados) {
  const printing::StationMap mapa = printing::StationMap::load();
  const QString pagina = mapa.printCodePage();
  ExigePaginaCodigo(pagina);

  QStringList nomes;
  // Q_Sql still holds the unfiltered query. Its columns fit the filtered one as well, because the
  // filter selects T.* and changes only the rows.
  const TColunasLayout colunas = ColunasConsultaLayout(*Q_Sql, nomes);
  TempSQL.clear();
  // Empties the member on every way out, exceptions included, so that the next print does not
  // append to old text.
  struct Limpa {
    QString& s;
    ~Limpa() { s.clear(); }
  } limpa{TempSQL};
  TLeiturasEtiqueta leituras(BancoDaBiblioteca().databaseName());
  for (const TCampoLayout& c : leituras.CamposLayout(idLayout)) {
    const QString expressao = MontarExpressaoCampoGarrao(c, colunas);
    // Fields without an expression are skipped before the separator is chosen. Expressions A,
    // blank and B give "SELECT A", then ", B", with no stray comma.
    if (rtl::Trim(expressao).isEmpty()) continue;
    TempSQL += TempSQL.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral("\n, ");
    TempSQL += expressao;
  }
  const QString fonte = OrigemConsultaLayout(sqlDados, nomes);
  db::Query impressao(BancoDaBiblioteca());
  // A layout without usable fields still needs a valid statement, so it selects one null column
  // per data row.
  impressao.setSQL(TempSQL.isEmpty() ? QStringLiteral("SELECT NULL LINHA FROM ") + fonte
                                     : TempSQL + QStringLiteral("   FROM ") + fonte);
  // This is a new query with the data SQL embedded in it, so the values bound to Q_Sql do not
  // carry over.
  VinculaRegistroAbate(impressao);
  impressao.Open();

  QByteArray saida;
  // At least one copy is made even if the count is zero or negative. The whole set repeats: three
  // rows in two copies come out as 1, 2, 3, 1, 2, 3, with First rewinding for each pass.
  for (int copia = 0; copia < std::max(copias, 1); ++copia)
    for (impressao.First(); !impressao.Eof(); impressao.Next())
      saida += RegistrosLinhaLayout(impressao, pagina);

  QString falha;
  // Sending starts only after every row is rendered, so an error while reading rows sends nothing.
  // A true result means failure, and the callback keeps the message for the exception below.
  const bool falhou = EnviarBytesPorta(
      saida, porta, [&falha](const QString& texto, int) { falha = texto; }, &mapa);
  // A port that would not take the labels goes to the error dialog.
  if (falhou) throw rtl::Exception(falha);
  // Reached only when sending reported no failure, so a failed print does not mark the layout as
  // used.
  MarcaUsoLayoutExp(BancoDaBiblioteca().databaseName(), idLayout);
}
