/*
 * Interprets a scanned bar code as a stock box or, failing that, as a product. The code's length
 * selects a layout, whose rows give the position and digit count of each part.
 * InterpretaCodigoBarras takes out the box number and tries to open its label; if that fails and
 * Reprocessa agrees, DecodificaProduto looks the product up by EAN and fills the reader's fields.
 * Both lookup queries keep their SQL between scans, with only the parameters changing.
 */
#include "peripherals/u_leitorcodigobarras.h"

#include <exception>

namespace peripherals {

namespace {

// A LIKE pattern that finds texto anywhere, its own characters taken as
// they are (the statement's escape character is the backslash).
QString PadraoContendo(const QString& texto) {
  QString p;
  p.reserve(texto.size() + 2);
  p += u'%';
  for (QChar c : texto) {
    // For example 10%_A becomes %10\%\_A%. The backslash must stay the character named in
    // EncontraProduto's ESCAPE clause.
    if (c == u'\\' || c == u'%' || c == u'_') p += u'\\';
    p += c;
  }
  p += u'%';
  return p;
}

}  // namespace

QString SqlParametoCodigoBarras(const QString& tag) {
  QString select = QStringLiteral("SELECT ");
  // The tag enters the statement as it stands, right after SELECT, so it has to be text that SQL
  // accepts there.
  if (!tag.isEmpty()) select += tag + u' ';
  return select + QStringLiteral(
                      "I.*\n"
                      "  FROM KOVAR_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I, KOVAR_PCP.PARAMETRO_CODIGO_BARRAS P\n"
                      " WHERE I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS\n"
                      "   AND P.CAMPO_CHAVE = :campo_chave\n"
                      "   AND I.COLUNA_RELACIONADA = COALESCE(:coluna_relacionada, I.COLUNA_RELACIONADA)");
}

void LocalizaParametros(db::Query& Q_ParametoCodigoBarras, double campo_chave,
                        const QString& coluna_relacionada) {
  Q_ParametoCodigoBarras.Close();
  // SQL already set is kept, so a tag chosen in the constructor survives every later search.
  if (Q_ParametoCodigoBarras.SQL().isEmpty()) Q_ParametoCodigoBarras.setSQL(SqlParametoCodigoBarras({}));
  Q_ParametoCodigoBarras.ParamByName(QStringLiteral("campo_chave")).setAsFloat(campo_chave);
  // An empty text binds as null: every item of the layout.
  Q_ParametoCodigoBarras.ParamByName(QStringLiteral("coluna_relacionada")).setAsString(coluna_relacionada);
  Q_ParametoCodigoBarras.OpenKept();
}

LayoutCodigoBarras LayoutDaConsulta(db::Query& q) {
  LayoutCodigoBarras layout;
  for (q.First(); !q.Eof(); q.Next()) {
    layout.itens.push_back(ItemCodigoBarras{
        q.FieldByName(QStringLiteral("COLUNA_RELACIONADA")).AsString(),
        static_cast<int>(q.FieldByName(QStringLiteral("POSICAO")).AsInteger()),
        static_cast<int>(q.FieldByName(QStringLiteral("QTD_DIGITOS")).AsInteger()),
    });
  }
  // Goes back to the first row, so a caller can still read the query after the copy.
  q.First();
  return layout;
}

int ImprimeEmpresa(db::Database& banco, const rtl::Variant& empresa) {
  db::Query q(banco);
  q.add(QStringLiteral("SELECT IMPRIME_EMPRESA FROM KOVAR_PCP.PARAMETRO_NUMERO_ETIQUETA"));
  q.add(QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo_empresa"));
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(empresa);
  q.Open();
  // A company without a row counts as 0.
  if (q.Eof()) return 0;
  return static_cast<int>(q.FieldByName(QStringLiteral("IMPRIME_EMPRESA")).AsInteger());
}

QString EncontraProduto(db::Query& Q_EncontraProduto, const QString& ean) {
  // An empty EAN would give the pattern %%, which matches every stored code and would return an
  // arbitrary product.
  if (ean.isEmpty()) return {};
  Q_EncontraProduto.Close();
  if (Q_EncontraProduto.SQL().isEmpty()) {
    Q_EncontraProduto.setSQL(
        QStringLiteral("SELECT P.CODIGO_PRODUTO\n"
                       "  FROM KOVAR_VEN.PRODUTO P, KOVAR_VEN.PRODUTO_EAN E\n"
                       " WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                       "   AND E.CODIGO_EAN LIKE :codigo_ean ESCAPE '\\'\n"
                       " ORDER BY P.CODIGO_PRODUTO"));
  }
  Q_EncontraProduto.ParamByName(QStringLiteral("codigo_ean")).setAsString(PadraoContendo(ean));
  Q_EncontraProduto.Open();
  // When several products match, the ordering makes the lowest code win; no match gives an empty
  // text.
  if (Q_EncontraProduto.Eof()) return {};
  return Q_EncontraProduto.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
}

LeitorCodigoBarras::LeitorCodigoBarras(db::Database& banco, const QString& tag)
    : Q_ParametoCodigoBarras(banco), Q_EncontraProduto(banco), banco_(banco) {
  Q_ParametoCodigoBarras.setSQL(SqlParametoCodigoBarras(tag));
}

void LeitorCodigoBarras::LocalizaParametros(double campo_chave, const QString& coluna_relacionada) {
  peripherals::LocalizaParametros(Q_ParametoCodigoBarras, campo_chave, coluna_relacionada);
}

// The length of the code is the layout's key. The query stays open on the rows found.
bool LeitorCodigoBarras::TemLayout(int comprimento) {
  LocalizaParametros(comprimento, QString());
  return !Q_ParametoCodigoBarras.IsEmpty();
}

// Clearing the input after the message keeps a refused code from being interpreted again.
void LeitorCodigoBarras::Recusa(const QString& texto) {
  Mensagem(texto);
  DadosEntrada.clear();
}

void LeitorCodigoBarras::InterpretaCodigoBarras() {
  if (DadosEntrada.isEmpty()) return;
  const QString codigo = DadosEntrada;
  LocalizaParametros(codigo.size(), QString());
  const LayoutCodigoBarras layout = LayoutDaConsulta(Q_ParametoCodigoBarras);

  const NumeroCaixaCodigo caixa =
      NumeroCaixaDoCodigo(codigo, layout, ImprimeEmpresa(banco_, EmpresaCodigoBarras()));
  if (caixa.situacao == NumeroCaixaCodigo::Situacao::Invalido) return Recusa(kCodigoBarraInvalido);
  // The layout has no box number to offer for this code, so the scan ends without a message and
  // the input stays.
  if (caixa.situacao == NumeroCaixaCodigo::Situacao::ForaDoCodigo) return;

  // The box comes first: product decoding is tried only when the label can't be opened, and the
  // missing-label message appears only if Reprocessa declines.
  if (AbreEtiqueta(caixa.numero)) return MostraCaixa(caixa.numero);
  if (Reprocessa()) return DecodificaProduto(layout);
  Mensagem(kEtiquetaInexistente);
  CaixaInexistente();
}

void LeitorCodigoBarras::DecodificaProduto(const LayoutCodigoBarras& layout) {
  const ProdutoCodigoBarras produto = ProdutoDoCodigo(DadosEntrada, layout);
  // A layout without an EAN names no product: nothing to show.
  if (produto.ean.isEmpty()) return;
  rtl::Variant sequencial;
  try {
    // Assigned before the remaining checks, so a return further down leaves the new code in the
    // field.
    codigo_produto = EncontraProduto(Q_EncontraProduto, produto.ean);
    if (codigo_produto.isEmpty()) return;
    db::Query q(banco_);
    q.add(QStringLiteral(
        "SELECT SEQUENCIAL_PRODUTO FROM KOVAR_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
    q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigo_produto);
    q.Open();
    if (!q.Eof()) sequencial = q.Fields(0).AsVariant();
  } catch (const std::exception&) {
    // A failure in either product query is shown as an invalid product; the warehouse query below
    // is outside the try block, so its errors reach the caller.
    return Recusa(kCodigoProdutoInvalido);
  }
  if (sequencial.isNull() || sequencial.isEmpty()) return;
  sequencial_produto = sequencial.toDouble();

  db::Query almox(banco_);
  almox.add(QStringLiteral("SELECT M.CODIGO_ALMOXARIFADO FROM KOVAR_MAT.MATERIAL M, KOVAR_VEN.PRODUTO P"));
  almox.add(
      QStringLiteral(" WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_PRODUTO = :codigo_produto"));
  almox.ParamByName(QStringLiteral("codigo_produto")).setAsFloat(codigo_produto.toDouble());
  almox.Open();
  if (almox.Eof()) return Recusa(kAlmoxarifadoNaoEncontrado);
  codigo_almoxarifado = almox.Fields(0).AsString();

  casas = produto.casas;
  peso = produto.peso;
  ano = produto.ano;
  mes = produto.mes;
  dia = produto.dia;
  // The fields above are already filled when the code is refused for its message; data_producao is
  // set and MostraProduto called only without one.
  if (!produto.mensagem.isEmpty()) return Recusa(produto.mensagem);
  data_producao = produto.data_producao;
  MostraProduto();
}

}  // namespace peripherals
