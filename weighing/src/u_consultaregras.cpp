/*
 * Reads the facts behind the weighing rules: quantities of an order item, weight limits,
 * occupation and blocking of storage addresses, warehouses, and what was already produced from a
 * carcass side. Nearly each question comes as a pair: a Consulta or Prepara function builds the
 * bound statement unopened, and its partner opens it with OpenKept and turns the first row into a
 * value. Where the screens differ, the TelaPesagem argument chooses the SQL or a parameter.
 * Functions returning std::optional use nullopt for "no row"; the others fall back to false or to
 * an initial structure, so callers must know which form they are using.
 */
#include "weighing/u_consultaregras.h"

#include <memory>

#include "consulta.h"
#include "db/database.h"

namespace weighing {

namespace {
double Num(const db::Query& q, const char* coluna) { return q.FieldByName(QLatin1String(coluna)).AsFloat(); }
QString Texto(const db::Query& q, const char* coluna) {
  return q.FieldByName(QLatin1String(coluna)).AsString();
}
}  // namespace

namespace {

// The SQL passed in must contain both :id_registro_abate and :banda, because both are bound here
// without a check.
std::unique_ptr<db::Query> ConsultaDaBanda(db::Database& banco, const QString& sql, double idRegistroAbate,
                                           int banda) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(sql);
  q->ParamByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
  q->ParamByName(QStringLiteral("banda")).setAsInteger(banda);
  return q;
}

// Takes over the query and destroys it on return; only the presence of a first row is used, so the
// statements passed in select a constant with LIMIT 1.
bool Existe(std::unique_ptr<db::Query> consulta) {
  consulta->OpenKept();
  return !consulta->Eof();
}

// What occupies an address, per screen, for the address E of the outer
// statement.
QString OcupacaoEndereco(TelaPesagem tela) {
  // The result is placed inside ConsultaEnderecoComOcupacao as a lateral subquery, which is why it
  // may refer to E. Each variant has to stay a single count, so that it yields exactly one row, 0
  // for a free address.
  switch (tela) {
    // Quartering counts loose pieces rather than pallets: pieces that were not reversed and have
    // no pallet. This is the one variant without :ID_PALLET.
    case TelaPesagem::Quarteio:
      return QStringLiteral(
          "SELECT count(*) FROM KOVAR_PCP.QUARTEIO Q\n"
          "  WHERE Q.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND Q.ORIGEM = 'Q'\n"
          "    AND Q.DATA_ESTORNO IS NULL AND Q.FORMA_PESAGEM = 'Q' AND Q.ID_PALLET IS NULL");
    // Counts pallets with an allocation date that hold at least one standing piece of origin 'G'.
    // The pallet being worked on is excluded, so it does not take up a position against itself.
    case TelaPesagem::Gancheira:
      return QStringLiteral(
          "SELECT count(*) FROM KOVAR_PCP.PALLET PA\n"
          "  WHERE PA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND PA.DATA_ALOCACAO IS NOT "
          "NULL\n"
          "    AND PA.ID_PALLET <> :ID_PALLET\n"
          "    AND EXISTS (SELECT 1 FROM KOVAR_PCP.QUARTEIO Q\n"
          "                  JOIN KOVAR_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = Q.ID_LOTE_ENTRADA\n"
          "                  JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
          "                                                  AND I.SEQUENCIAL_PRODUTO = "
          "L.SEQUENCIAL_PRODUTO\n"
          "                  JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
          "                 WHERE Q.ID_PALLET = PA.ID_PALLET AND Q.DATA_ESTORNO IS NULL AND Q.ORIGEM = 'G')");
    // Counts pallets without an allocation date, the opposite of the rack rule, so the two cases
    // cannot be merged. A pallet is skipped when it has a reversed piece without an entry lot at
    // this same address.
    case TelaPesagem::CorteMenor:
      return QStringLiteral(
          "SELECT count(*) FROM KOVAR_PCP.PALLET PA\n"
          "  WHERE PA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND PA.DATA_ALOCACAO IS NULL\n"
          "    AND PA.ID_PALLET <> :ID_PALLET\n"
          "    AND NOT EXISTS (SELECT 1 FROM KOVAR_PCP.QUARTEIO Q\n"
          "                     WHERE Q.ID_PALLET = PA.ID_PALLET\n"
          "                       AND Q.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO\n"
          "                       AND Q.DATA_ESTORNO IS NOT NULL AND Q.ID_LOTE_ENTRADA IS NULL\n"
          "                       AND Q.FORMA_PESAGEM = 'Q')");
  }
  // Reached only with a value outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new screen is not handled.
  return {};
}

}  // namespace

// The quantity produced follows the item's unit: for three lots of 20, 25 and 30, unit 'U' gives 3
// and any other unit gives their weight, 75. Only lots marked QUARTEIO = 1 count, and an item
// without lots gives 0. When the order lists the product twice, the item with the lowest id is
// used, while the lots are still those of the whole order and product.
std::unique_ptr<db::Query> ConsultaQuantidadeItemDaOrdem(db::Database& banco, double idTabelaPcp,
                                                         const QString& codigoProduto) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral(
      "SELECT P.CODIGO_PRODUTO, NVL(I.QUANTIDADE_PRODUZIR, 0) QUANTIDADE_PRODUZIR,\n"
      "       (SELECT CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN count(*) ELSE COALESCE(sum(L.PESO), 0) "
      "END\n"
      "          FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "           AND L.QUARTEIO = 1) QUANTIDADE_PRODUZIDA\n"
      "  FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
      "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      " WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
      " ORDER BY I.ID_ITEM_TABELA_PCP\n"
      " LIMIT 1"));
  q->ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
  BindCodigo(q->ParamByName(QStringLiteral("CODIGO_PRODUTO")), codigoProduto);
  return q;
}

std::optional<QuantidadeItemOrdem> QuantidadeItemDaOrdem(db::Database& banco, double idTabelaPcp,
                                                         const QString& codigoProduto) {
  const auto consulta = ConsultaQuantidadeItemDaOrdem(banco, idTabelaPcp, codigoProduto);
  db::Query& q = *consulta;
  q.OpenKept();
  // nullopt means that the product is not in the order, which differs from an item whose
  // quantities are 0.
  if (q.Eof()) return std::nullopt;
  return QuantidadeItemOrdem{Num(q, "QUANTIDADE_PRODUZIR"), Num(q, "QUANTIDADE_PRODUZIDA")};
}

// Finds the family through the product's material and keeps it only when its traceability
// reference fits the piece type. Type 9 is looked up as 2, so 2 and 9 share the same families;
// other types are used as they are. The cast is there because the reference is compared as text.
void PreparaParametroRendimento(db::Query& q, int tipoPeca, double sequencialProduto) {
  q.setSQL(QStringLiteral(
      "SELECT m.id_familia, m.codigo_material, f.referencia_rastreabilidade\n"
      "  FROM KOVAR_PCP.FAMILIA_MATERIA_PRIMA m, KOVAR_PCP.FAMILIA f, KOVAR_VEN.PRODUTO p\n"
      " WHERE f.id_familia = m.id_familia\n"
      "   AND f.referencia_rastreabilidade =\n"
      "       CAST(decode(CAST(:TIPO_PECA AS integer), 9, 2, CAST(:TIPO_PECA AS integer)) AS varchar)\n"
      "   AND m.codigo_material = p.codigo_material\n"
      "   AND p.sequencial_produto = :SEQUENCIAL_PRODUTO"));
  q.ParamByName(QStringLiteral("TIPO_PECA")).setAsInteger(tipoPeca);
  q.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(sequencialProduto);
}

void AbreParametroRendimento(db::Query& q, int tipoPeca, double sequencialProduto) {
  // The caller's query may still be open from an earlier piece, so it is closed before it gets new
  // SQL.
  q.Close();
  PreparaParametroRendimento(q, tipoPeca, sequencialProduto);
  q.OpenKept();
}

// Quartering goes by the lot's destination, while the other screens prefer the carcass's own
// procedencia_final. With lot destination 4 and procedencia_final 7, Q reads destination 4 and G
// and C read 7; with procedencia_final NULL all three read 4.
std::unique_ptr<db::Query> ConsultaSexoDestinoDaCarcaca(db::Database& banco, TelaPesagem tela,
                                                        double idRegistroAbate) {
  const QString destino = tela == TelaPesagem::Quarteio
                              ? QStringLiteral("la.id_destino_abate")
                              : QStringLiteral("nvl(r.procedencia_final, la.id_destino_abate)");
  auto q = std::make_unique<db::Query>(banco);
  // arg inserts the column expression chosen above; the carcass id remains a bound parameter.
  q->setSQL(
      QStringLiteral("SELECT d.validar_sexo_carcaca_quarteio\n"
                     "  FROM KOVAR_PEC.DESTINO_ABATE d, KOVAR_PEC.REGISTRO_ABATE r, KOVAR_PEC.LOTE_ABATE la\n"
                     " WHERE la.id_lote_abate = r.id_lote_abate\n"
                     "   AND r.id_registro_abate = :id_registro_abate\n"
                     "   AND d.id_destino_abate = %1")
          .arg(destino));
  q->ParamByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
  return q;
}

// Keeps three outcomes apart: no destination found, a destination whose flag is NULL, and a
// destination with a value.
SexoDestinoAbate SexoDestinoDaCarcaca(db::Database& banco, TelaPesagem tela, double idRegistroAbate) {
  const auto consulta = ConsultaSexoDestinoDaCarcaca(banco, tela, idRegistroAbate);
  db::Query& q = *consulta;
  q.OpenKept();
  SexoDestinoAbate r;
  if (q.Eof()) return r;
  r.encontrado = true;
  const db::Field f = q.Fields(0);
  // A NULL flag leaves validar at its initial value instead of being read as a number.
  if (!f.IsNull()) r.validar = f.AsFloat();
  return r;
}

// Reads an active address together with its occupation as this screen counts it. The lateral count
// gives one row even for a free address, so the cross join does not lose it. A storage mode not
// filled in reads as 'C' and a mixing permission not filled in reads as 1.
std::unique_ptr<db::Query> ConsultaEnderecoComOcupacao(db::Database& banco, TelaPesagem tela,
                                                       double idEndereco, double idPallet) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral(
                "SELECT E.ID_CAMARA, E.DESCRICAO, concat(E.BUSCA, ' - ', E.DESCRICAO) ENDERECO, E.ALOCADO,\n"
                "       E.TIPO_ENDERECO, E.CODIGO_ALMOXARIFADO, E.NUMERO_POSICOES, X.QUANTIDADE_ENDERECADA,\n"
                "       NVL(E.MODO_ARMAZENAGEM, 'C') MODO_ARMAZENAGEM,\n"
                "       NVL(E.PERMITE_MISTURAR_PRODUTOS, 1) PERMITE_MISTURAR_PRODUTOS,\n"
                "       E.NUMERO_POSICOES - X.QUANTIDADE_ENDERECADA NUMERO_POSICOES_DISPONIVEL\n"
                "  FROM KOVAR_MAT.ENDERECO_ALMOXARIFADO E\n"
                "  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                "  CROSS JOIN LATERAL (%1) X (QUANTIDADE_ENDERECADA)\n"
                " WHERE E.ID_ENDERECO_ALMOXARIFADO = :ID_ENDERECO_ALMOXARIFADO AND E.ATIVO = 1")
                .arg(OcupacaoEndereco(tela)));
  q->ParamByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).setAsFloat(idEndereco);
  // The quartering variant has no :ID_PALLET in its text, so the parameter is bound just for the
  // other two screens.
  if (tela != TelaPesagem::Quarteio) q->ParamByName(QStringLiteral("ID_PALLET")).setAsFloat(idPallet);
  return q;
}

std::optional<EnderecoArmazenagem> EnderecoComOcupacao(db::Database& banco, TelaPesagem tela,
                                                       double idEndereco, double idPallet) {
  const auto consulta = ConsultaEnderecoComOcupacao(banco, tela, idEndereco, idPallet);
  db::Query& q = *consulta;
  q.OpenKept();
  // nullopt covers an unknown address, an inactive one and one whose warehouse does not exist.
  if (q.Eof()) return std::nullopt;
  EnderecoArmazenagem e;
  e.ENDERECO = Texto(q, "ENDERECO");
  e.ALOCADO = Num(q, "ALOCADO");
  e.TIPO_ENDERECO = Texto(q, "TIPO_ENDERECO");
  // A number of positions that was not filled in must not look like a stored number, so the member
  // keeps its initial value. The mode and the mixing permission need no such test because the SQL
  // already replaces their NULLs.
  if (!q.FieldByName(QStringLiteral("NUMERO_POSICOES")).IsNull())
    e.NUMERO_POSICOES = Num(q, "NUMERO_POSICOES");
  e.QUANTIDADE_ENDERECADA = Num(q, "QUANTIDADE_ENDERECADA");
  e.MODO_ARMAZENAGEM = Texto(q, "MODO_ARMAZENAGEM");
  e.PERMITE_MISTURAR_PRODUTOS = Num(q, "PERMITE_MISTURAR_PRODUTOS");
  return e;
}

// Looks for a product at the address other than the one just read and reports the first found.
// Quartering searches the standing pieces and takes the lowest product code. The other screens go
// through pallets and entry lots, skip lots that are cancelled, released for exit or shipped,
// compare the lot's product rather than the piece's, and take the lowest pallet id first.
std::optional<ProdutoNoEndereco> OutroProdutoNoEndereco(db::Database& banco, TelaPesagem tela,
                                                        double idEndereco, double sequencialProdutoLeitura) {
  const QString sql =
      tela == TelaPesagem::Quarteio
          ? QStringLiteral(
                "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, count(*) QTDE_PECAS\n"
                "  FROM KOVAR_PCP.QUARTEIO Q\n"
                "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = Q.SEQUENCIAL_PRODUTO\n"
                " WHERE Q.ID_ENDERECO_ALMOXARIFADO = :ID_ENDERECO_ALMOXARIFADO AND Q.DATA_ESTORNO IS NULL\n"
                "   AND Q.FORMA_PESAGEM = 'Q' AND Q.ORIGEM = 'Q'\n"
                "   AND Q.SEQUENCIAL_PRODUTO <> :SEQUENCIAL_PRODUTO_LEITURA\n"
                " GROUP BY P.CODIGO_PRODUTO, P.DESCRICAO\n"
                " ORDER BY P.CODIGO_PRODUTO")
          : QStringLiteral(
                "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, count(DISTINCT PA.ID_PALLET) QTDE_PALLETS\n"
                "  FROM KOVAR_PCP.QUARTEIO Q\n"
                "  JOIN KOVAR_PCP.PALLET PA ON PA.ID_PALLET = Q.ID_PALLET\n"
                "  JOIN KOVAR_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = Q.ID_LOTE_ENTRADA\n"
                "  JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
                "                                  AND I.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
                "  JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
                "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
                " WHERE PA.ID_ENDERECO_ALMOXARIFADO = :ID_ENDERECO_ALMOXARIFADO AND Q.DATA_ESTORNO IS NULL\n"
                "   AND Q.FORMA_PESAGEM = 'Q' AND L.CANCELADO = 0 AND NVL(L.LIBERADO_SAIDA, 0) = 0\n"
                "   AND L.EXPEDIDO = 0 AND L.SEQUENCIAL_PRODUTO <> :SEQUENCIAL_PRODUTO_LEITURA\n"
                " GROUP BY PA.ID_PALLET, P.CODIGO_PRODUTO, P.DESCRICAO\n"
                " ORDER BY PA.ID_PALLET, P.CODIGO_PRODUTO");
  Consulta c(banco, sql);
  c[QStringLiteral("ID_ENDERECO_ALMOXARIFADO")].setAsFloat(idEndereco);
  c[QStringLiteral("SEQUENCIAL_PRODUTO_LEITURA")].setAsFloat(sequencialProdutoLeitura);
  c.q.Open();
  if (c.q.Eof()) return std::nullopt;
  // The quantity is read by position because its column is named QTDE_PECAS in one statement and
  // QTDE_PALLETS in the other; it has to stay third in both.
  return ProdutoNoEndereco{c.texto("CODIGO_PRODUTO"), c.texto("DESCRICAO"), c.q.Fields(2).AsFloat()};
}

// Brings the weight limits of the order item and those of the product side by side, leaving the
// choice between them to the caller. CONFIG_KOVAR has no join condition: its rows pair with the
// item and LIMIT 1 keeps one, but an empty table would give no row at all. An item without a
// matching lot parameter is dropped too.
std::unique_ptr<db::Query> ConsultaDadosFaixaPesoDoItem(db::Database& banco, double idTabelaPcp,
                                                        double sequencialProduto) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT I.LIMITE_MINIMO_PESO PCP_PESO_MIN, I.LIMITE_MAXIMO_PESO PCP_PESO_MAX,\n"
                     "       P.LIMITE_PESO_MINIMO PRD_PESO_MIN, P.LIMITE_PESO_MAXIMO PRD_PESO_MAX,\n"
                     "       L.VALIDA_PESO, C.VERSAO_CONTROLE_ESTOQUE\n"
                     "  FROM KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P, KOVAR_PCP.PARAMETRO_LOTE L,\n"
                     "       KOVAR.CONFIG_KOVAR C\n"
                     " WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP\n"
                     "   AND I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                     "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                     "   AND L.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE\n"
                     " ORDER BY I.ID_ITEM_TABELA_PCP\n"
                     " LIMIT 1"));
  q->ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
  q->ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(sequencialProduto);
  return q;
}

std::optional<DadosFaixaPeso> DadosFaixaPesoDoItem(db::Database& banco, double idTabelaPcp,
                                                   double sequencialProduto) {
  const auto consulta = ConsultaDadosFaixaPesoDoItem(banco, idTabelaPcp, sequencialProduto);
  db::Query& q = *consulta;
  q.OpenKept();
  if (q.Eof()) return std::nullopt;
  // The values are assigned by position, so their order must follow the members of DadosFaixaPeso;
  // being all numbers, a swap would not be caught by the compiler.
  return DadosFaixaPeso{Num(q, "PCP_PESO_MIN"), Num(q, "PCP_PESO_MAX"), Num(q, "PRD_PESO_MIN"),
                        Num(q, "PRD_PESO_MAX"), Num(q, "VALIDA_PESO"),  Num(q, "VERSAO_CONTROLE_ESTOQUE")};
}

// Asks whether a hindquarter product was already recorded for this side. DATA_ESTORNO is not part
// of the condition, so a piece counts whether or not it was reversed.
std::unique_ptr<db::Query> ConsultaTraseiroProduzido(db::Database& banco, double idRegistroAbate, int banda) {
  return ConsultaDaBanda(
      banco,
      QStringLiteral("SELECT 1 FROM KOVAR_PCP.QUARTEIO Q, KOVAR_VEN.PRODUTO P\n"
                     " WHERE P.SEQUENCIAL_PRODUTO = Q.SEQUENCIAL_PRODUTO AND P.QUARTO_TRASEIRO = 1\n"
                     "   AND Q.ID_REGISTRO_ABATE = :id_registro_abate AND Q.BANDA = :banda\n"
                     " LIMIT 1"),
      idRegistroAbate, banda);
}

// Piece types 2 and 9 answer this question together, in line with PreparaParametroRendimento,
// which treats 9 as 2.
std::unique_ptr<db::Query> ConsultaPABaixada(db::Database& banco, double idRegistroAbate, int banda) {
  return ConsultaDaBanda(
      banco,
      QStringLiteral("SELECT 1 FROM KOVAR_PCP.QUARTEIO Q\n"
                     " WHERE Q.TIPO_PECA IN (2, 9) AND Q.ID_REGISTRO_ABATE = :id_registro_abate\n"
                     "   AND Q.BANDA = :banda\n"
                     " LIMIT 1"),
      idRegistroAbate, banda);
}

bool TraseiroProduzido(db::Database& banco, double idRegistroAbate, int banda) {
  return Existe(ConsultaTraseiroProduzido(banco, idRegistroAbate, banda));
}

bool PABaixada(db::Database& banco, double idRegistroAbate, int banda) {
  return Existe(ConsultaPABaixada(banco, idRegistroAbate, banda));
}

// Returned unopened, so that the product's flag can be read ahead like the other look-ups.
std::unique_ptr<db::Query> ConsultaProdutoQuartoTraseiro(db::Database& banco, double sequencialProduto) {
  return ConsultaPorChave(banco,
                          QStringLiteral("SELECT QUARTO_TRASEIRO FROM KOVAR_VEN.PRODUTO\n"
                                         " WHERE SEQUENCIAL_PRODUTO = :sequencial_produto"),
                          QStringLiteral("sequencial_produto"), sequencialProduto);
}

bool ProdutoQuartoTraseiro(db::Database& banco, double sequencialProduto) {
  const auto consulta = ConsultaProdutoQuartoTraseiro(banco, sequencialProduto);
  db::Query& q = *consulta;
  q.OpenKept();
  // Eof is tested first, so no field is read from an empty result; an unknown product counts as
  // not being a hindquarter.
  return !q.Eof() && q.Fields(0).AsFloat() == 1;
}

// The order counts as running when it has a history row in situation 'A' without an end date, for
// this company and this screen's origin. DISTINCT keeps one row even if several such histories are
// open.
std::unique_ptr<db::Query> ConsultaOrdemEmAndamento(db::Database& banco, TelaPesagem tela,
                                                    double codigoEmpresa, const QString& ordem) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT DISTINCT H.ID_TABELA_PCP\n"
                     "  FROM KOVAR_PCP.HISTORICO_HORAS_TABELA_PCP H\n"
                     "  JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = H.ID_TABELA_PCP\n"
                     " WHERE T.ORIGEM = :origem\n"
                     "   AND H.SITUACAO = 'A'\n"
                     "   AND T.CODIGO_EMPRESA = :codigo_empresa\n"
                     "   AND H.DATA_FIM IS NULL\n"
                     "   AND H.ID_TABELA_PCP = :id_tabela_pcp"));
  // The boning screen works on orders of origin 'P', the other two on 'T'; an order of the other
  // origin is reported as not running even while it is open.
  q->ParamByName(QStringLiteral("origem"))
      .setAsString(tela == TelaPesagem::CorteMenor ? QStringLiteral("P") : QStringLiteral("T"));
  q->ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
  BindCodigo(q->ParamByName(QStringLiteral("id_tabela_pcp")), ordem);
  return q;
}

bool OrdemEmAndamento(db::Database& banco, TelaPesagem tela, double codigoEmpresa, const QString& ordem) {
  auto q = ConsultaOrdemEmAndamento(banco, tela, codigoEmpresa, ordem);
  q->OpenKept();
  return !q->Eof();
}

// The ATIVO condition makes an inactive address look the same as an unknown one.
std::unique_ptr<db::Query> ConsultaAlmoxarifadoDoEndereco(db::Database& banco, double idEndereco) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO\n"
                     "  FROM KOVAR_MAT.ALMOXARIFADO A\n"
                     "  JOIN KOVAR_MAT.ENDERECO_ALMOXARIFADO E ON E.CODIGO_ALMOXARIFADO = "
                     "A.CODIGO_ALMOXARIFADO\n"
                     " WHERE E.ATIVO = 1 AND E.ID_ENDERECO_ALMOXARIFADO = :id_endereco_almoxarifado"));
  q->ParamByName(QStringLiteral("id_endereco_almoxarifado")).setAsFloat(idEndereco);
  return q;
}

// Returns an optional so that "no warehouse" does not have to be expressed as a code.
std::optional<double> AlmoxarifadoDoEndereco(db::Database& banco, double idEndereco) {
  auto q = ConsultaAlmoxarifadoDoEndereco(banco, idEndereco);
  q->OpenKept();
  if (q->Eof()) return std::nullopt;
  return q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).AsFloat();
}

// Goes from the carcass to its slaughter lot, from there to the cattle purchase order, and to the
// warehouse tied to the order's owner. Only purchase orders with TIPO_ABATE 'T' take part. If the
// owner has several warehouses, the lowest code is used, which keeps the answer the same from one
// call to the next.
std::unique_ptr<db::Query> ConsultaAlmoxarifadoDoProprietario(db::Database& banco, double idRegistroAbate) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO\n"
                     "  FROM KOVAR_PEC.REGISTRO_ABATE R, KOVAR_PEC.LOTE_ABATE L,\n"
                     "       KOVAR_PEC.ORDEM_COMPRA_GADO O, KOVAR_MAT.ALMOXARIFADO A\n"
                     " WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
                     "   AND O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                     "   AND A.ID_ENTIDADE_RELACIONADA = O.ID_ENTIDADE_PROPRIETARIO\n"
                     "   AND O.TIPO_ABATE = 'T'\n"
                     "   AND R.ID_REGISTRO_ABATE = :id_registro_abate\n"
                     " ORDER BY A.CODIGO_ALMOXARIFADO\n"
                     " LIMIT 1"));
  q->ParamByName(QStringLiteral("id_registro_abate")).setAsFloat(idRegistroAbate);
  return q;
}

std::optional<double> AlmoxarifadoDoProprietario(db::Database& banco, double idRegistroAbate) {
  auto q = ConsultaAlmoxarifadoDoProprietario(banco, idRegistroAbate);
  q->OpenKept();
  // No row is an ordinary answer here: the purchase order may be of another type, or the owner may
  // have no warehouse.
  if (q->Eof()) return std::nullopt;
  return q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).AsFloat();
}

std::unique_ptr<db::Query> ConsultaSequencialProduto(db::Database& banco, const QString& codigoProduto) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral(
      "SELECT SEQUENCIAL_PRODUTO FROM KOVAR_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
  // The code is trimmed before binding, so " 123 " finds product 123.
  BindCodigo(q->ParamByName(QStringLiteral("codigo_produto")), codigoProduto.trimmed());
  return q;
}

// Takes the item with the lowest id when the order lists the product more than once, the same
// ordering as ConsultaQuantidadeItemDaOrdem, so both speak of the same item.
std::unique_ptr<db::Query> ConsultaItemDaOrdemDoProduto(db::Database& banco, const QString& ordem,
                                                        double sequencialProduto) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT ID_PARAMETRO_LOTE, ID_ITEM_TABELA_PCP\n"
                     "  FROM KOVAR_PCP.ITEM_TABELA_PCP\n"
                     " WHERE ID_TABELA_PCP = :id_tabela_pcp AND SEQUENCIAL_PRODUTO = :seq_produto\n"
                     " ORDER BY ID_ITEM_TABELA_PCP\n"
                     " LIMIT 1"));
  BindCodigo(q->ParamByName(QStringLiteral("id_tabela_pcp")), ordem);
  q->ParamByName(QStringLiteral("seq_produto")).setAsFloat(sequencialProduto);
  return q;
}

ItemOrdemProduto ItemDaOrdemDoProduto(db::Database& banco, const QString& ordem, double sequencialProduto) {
  auto q = ConsultaItemDaOrdemDoProduto(banco, ordem, sequencialProduto);
  q->OpenKept();
  // A product outside the order gives the structure's initial values rather than an optional, so
  // callers have to recognise "not found" from the values.
  if (q->Eof()) return {};
  // Filled by position: the lot parameter first, then the item id.
  return {q->FieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).AsFloat(),
          q->FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).AsFloat()};
}

// Gives the newest blocking entry of an address that is blocked now. Both conditions are needed:
// the history keeps old 'B' entries, and e.situacao = 'B' stops them from being reported once the
// address is in another situation.
std::unique_ptr<db::Query> ConsultaMotivoBloqueioEndereco(db::Database& banco, double idEndereco) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT h.tipo, m.descricao\n"
                     "  FROM kovar_mat.endereco_almoxarifado e\n"
                     "  JOIN kovar_mat.historico_bloqueio_endereco h\n"
                     "    ON h.id_endereco_almoxarifado = e.id_endereco_almoxarifado AND h.tipo = 'B'\n"
                     "  JOIN kovar_mat.motivo_bloqueio_endereco m\n"
                     "    ON m.id_motivo_bloqueio_endereco = h.id_motivo_bloqueio_endereco\n"
                     " WHERE e.id_endereco_almoxarifado = :id_endereco_almoxarifado\n"
                     "   AND e.situacao = 'B'\n"
                     " ORDER BY h.data DESC\n"
                     " LIMIT 1"));
  q->ParamByName(QStringLiteral("id_endereco_almoxarifado")).setAsFloat(idEndereco);
  return q;
}

std::optional<QString> MotivoBloqueioEndereco(db::Database& banco, double idEndereco) {
  auto q = ConsultaMotivoBloqueioEndereco(banco, idEndereco);
  q->OpenKept();
  // The Eof test comes first, so TIPO is not read from an empty result. nullopt means that the
  // address is not blocked or that no blocking entry with a registered reason exists for it.
  if (q->Eof() || q->FieldByName(QStringLiteral("TIPO")).AsString() != QLatin1String("B"))
    return std::nullopt;
  return q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
}

}  // namespace weighing
