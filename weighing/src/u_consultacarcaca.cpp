/*
 * Answers what the weighing screens ask about a labelled piece: the carcass's last check weighing,
 * the label data, the slaughter record, the product's composition, and the lines and species a
 * product accepts. Some look-ups run straight through Consulta and Open and hand back plain
 * values. Others are split in two: a Consulta or Prepara function sets the SQL and the parameters
 * without opening, and a partner opens that same statement with OpenKept. SQL and bindings belong
 * in the first half of such a pair, so that reading ahead and the later check keep asking the same
 * thing. The functions share no state; what they need comes in as arguments.
 */
#include "weighing/u_consultacarcaca.h"

#include <memory>

#include "consulta.h"
#include "db/database.h"
#include "weighing/u_etiquetacarcaca.h"

namespace weighing {

namespace {

// Rewinds with First, collects column 0 as text in result order and leaves the query at its end.
// An empty result gives an empty list, which the callers return as it is.
QStringList Coluna(db::Query& q) {
  QStringList r;
  for (q.First(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
  return r;
}

// Whether the table (a name of this file) has a row of the product with
// that value in the column.
bool ExistePar(db::Database& banco, const QString& tabela, const QString& coluna, double valor,
               double sequencialProduto) {
  // Table and column names cannot be bound as parameters, so arg writes them into the text; they
  // must stay constants of this code, while both values are bound. LIMIT 1 is enough because only
  // the presence of a row matters.
  Consulta c(banco,
             QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :valor AND sequencial_produto = :sequencial_produto "
                            "LIMIT 1")
                 .arg(tabela, coluna));
  c[QStringLiteral("valor")].setAsFloat(valor);
  c[QStringLiteral("sequencial_produto")].setAsFloat(sequencialProduto);
  c.q.Open();
  return !c.q.Eof();
}

}  // namespace

// The newest check is the one with the highest id for this carcass and side, whatever its
// situation. The released id is looked up apart from it: with check 10 in situation 'L' and a
// later check 12 in another, the weights come from 12 and idLiberada is 10. Without a check in 'L'
// it is 0. The hot weight is peso1 for side 1 and peso2 for any other side.
std::optional<ConferenciaCarcaca> UltimaConferenciaCarcaca(db::Database& banco, std::int64_t idRegistroAbate,
                                                           int banda) {
  Consulta c(
      banco,
      QStringLiteral("SELECT c.peso_conferencia,\n"
                     "       CASE WHEN c.banda = 1 THEN cp.peso1 ELSE cp.peso2 END peso_quente,\n"
                     "       COALESCE((SELECT max(l.id_carcaca_pesagem_conferencia)\n"
                     "                   FROM kovar_pec.carcaca_pesagem_conferencia l\n"
                     "                  WHERE l.id_registro_abate = c.id_registro_abate\n"
                     "                    AND l.banda = c.banda AND l.situacao = 'L'), 0) id_liberada\n"
                     "  FROM kovar_pec.carcaca_pesagem_conferencia c\n"
                     "  JOIN kovar_pec.carcaca_pesagem cp ON cp.id_carcaca_pesagem = c.id_carcaca_pesagem\n"
                     " WHERE c.id_registro_abate = :id_registro_abate\n"
                     "   AND c.banda = :banda\n"
                     " ORDER BY c.id_carcaca_pesagem_conferencia DESC\n"
                     " LIMIT 1"));
  c[QStringLiteral("id_registro_abate")].setAsInteger(idRegistroAbate);
  c[QStringLiteral("banda")].setAsInteger(banda);
  c.q.Open();
  // No row means that this side has no check weighing, or that its newest rows point to no
  // carcaca_pesagem, since that join is an inner one.
  if (c.q.Eof()) return std::nullopt;
  ConferenciaCarcaca r;
  r.pesoConferencia = c.q.FieldByName(QStringLiteral("PESO_CONFERENCIA")).AsFloat();
  r.pesoQuente = c.q.FieldByName(QStringLiteral("PESO_QUENTE")).AsFloat();
  r.idLiberada = c.q.FieldByName(QStringLiteral("ID_LIBERADA")).AsFloat();
  return r;
}

// Finds the latest chamber opening that holds this carcass side, then lists the slaughter
// sequences of that opening's items flagged for checking that have no check in situation 'L'.
// DISTINCT names a sequence once even with both sides pending: sides 1 and 2 of sequence 7 plus
// side 1 of sequence 9 give "7,9". The text is cut to its first 100 characters.
QString SequenciasSemConferencia(db::Database& banco, std::int64_t idRegistroAbate, int banda) {
  // A check weighing without a side counts for the label's side.
  Consulta c(banco,
             QStringLiteral(
                 "SELECT substr(string_agg(x.sequencia_abate::text, ',' ORDER BY x.sequencia_abate), 1, "
                 "100) sequencias\n"
                 "  FROM (SELECT DISTINCT r.sequencia_abate\n"
                 "          FROM kovar_pec.historico_abertura_camara_item i\n"
                 "          JOIN kovar_pec.registro_abate r ON r.id_registro_abate = i.id_registro_abate\n"
                 "          JOIN kovar_pcp.parametros pa ON pa.codigo_empresa = r.codigo_empresa\n"
                 "         WHERE i.id_historico_abertura_camara =\n"
                 "               (SELECT max(h.id_historico_abertura_camara)\n"
                 "                  FROM kovar_pec.historico_abertura_camara_item h\n"
                 "                 WHERE h.id_registro_abate = :id_registro_abate AND h.banda = :banda)\n"
                 "           AND i.conferir_pesagem = 1\n"
                 "           AND NOT EXISTS (SELECT 1 FROM kovar_pec.carcaca_pesagem_conferencia c\n"
                 "                            WHERE c.id_registro_abate = i.id_registro_abate\n"
                 "                              AND COALESCE(c.banda, :banda) = i.banda\n"
                 "                              AND c.situacao = 'L')) x"));
  c[QStringLiteral("id_registro_abate")].setAsInteger(idRegistroAbate);
  // The side does two jobs in the statement: it picks the opening and it stands in for the side a
  // check lacks. Asked with side 1, a check without a side clears the carcass's side 1 item and
  // leaves its side 2 item in the list.
  c[QStringLiteral("banda")].setAsInteger(banda);
  c.q.Open();
  // string_agg without GROUP BY yields one row even when there is nothing to join, so "nothing
  // pending" arrives as a NULL field and not as Eof. A carcass in no opening ends the same way:
  // max is NULL and matches no item.
  return c.q.Eof() ? QString() : c.q.Fields(0).AsString();
}

// Leaves one row with the label's data open in the caller's query. The LEFT JOINs keep that row
// when the species, the weighing or the product is missing. sequencial_produto is the species'
// product in either case, while codigo_produto and descricao_produto switch to the side's stock
// product when there is one. A sequencial_produto_carcaca of 0 therefore tells the caller that the
// raw material was used.
void AbreDadosEtiqueta(db::Query& q, std::int64_t idRegistroAbate, int banda, int tipo) {
  q.Close();
  // The side's stock product when the carcass was classified, else the
  // species' raw material.
  q.setSQL(QStringLiteral(
      "SELECT r.data_abate, r.id_especie, e.descricao descricao_especie, r.id_lote_abate, "
      "r.sequencia_abate,\n"
      "       CAST(:banda AS integer) banda, CAST(:descricao_tipo AS varchar) descricao_tipo,\n"
      "       CAST(:tipo AS integer) tipo, COALESCE(e.sequencial_produto, 0) sequencial_produto, e.sexo,\n"
      "       r.id_registro_abate,\n"
      "       COALESCE(pc.sequencial_produto, 0) sequencial_produto_carcaca,\n"
      "       CASE WHEN pc.sequencial_produto IS NULL THEN pe.codigo_produto ELSE pc.codigo_produto END "
      "codigo_produto,\n"
      "       CASE WHEN pc.sequencial_produto IS NULL THEN pe.descricao ELSE pc.descricao END "
      "descricao_produto,\n"
      "       CASE WHEN pc.sequencial_produto IS NOT NULL\n"
      "            THEN substr(pc.codigo_produto || ' - ' || pc.descricao, 1, 80) END "
      "descricao_produto_estoque,\n"
      "       CASE WHEN pc.sequencial_produto IS NOT NULL\n"
      "            THEN g.codigo_grupo || ' - ' || g.descricao END grupo_produto_estoque\n"
      "  FROM kovar_pec.registro_abate r\n"
      "  LEFT JOIN kovar_pec.especie_gado e ON e.id_especie_gado = r.id_especie\n"
      "  LEFT JOIN kovar_ven.produto pe ON pe.sequencial_produto = e.sequencial_produto\n"
      "  LEFT JOIN kovar_pec.carcaca_pesagem cp ON cp.id_carcaca_pesagem = r.id_carcaca_pesagem\n"
      "  LEFT JOIN kovar_ven.produto pc\n"
      "    ON pc.sequencial_produto = CASE WHEN CAST(:banda AS integer) = 1 THEN "
      "cp.sequencial_produto_carcaca_1\n"
      "                                    ELSE cp.sequencial_produto_carcaca_2 END\n"
      "  LEFT JOIN kovar_pcp.grupo g ON g.id_grupo = pc.id_grupo\n"
      " WHERE r.id_registro_abate = :id_registro_abate"));
  q.ParamByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
  // The side is returned as a column and also chooses the product join: 1 takes
  // sequencial_produto_carcaca_1, any other value takes sequencial_produto_carcaca_2.
  q.ParamByName(QStringLiteral("banda")).setAsInteger(banda);
  q.ParamByName(QStringLiteral("tipo")).setAsInteger(tipo);
  q.ParamByName(QStringLiteral("descricao_tipo")).setAsString(DescricaoTipoPeca(tipo));
  q.Open();
}

// Takes the production order with the lowest id for this product and order table; later rows are
// not read. nullopt means there is no such production order. An order whose date is NULL still
// returns a value, the variant read from that field.
std::optional<rtl::Variant> DataAbateMateriaPrimaOrdem(db::Database& banco, double sequencialProduto,
                                                       double idTabelaPcp) {
  Consulta c(banco, QStringLiteral("SELECT data_abate FROM kovar_pcp.ordem_producao\n"
                                   " WHERE sequencial_produto = :sequencial_produto\n"
                                   "   AND id_tabela_pcp = :id_tabela_pcp\n"
                                   " ORDER BY id_ordem_producao"));
  c[QStringLiteral("sequencial_produto")].setAsFloat(sequencialProduto);
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  c.q.Open();
  if (c.q.Eof()) return std::nullopt;
  return c.q.Fields(0).AsVariant();
}

// ExistePar takes the column's value before the product. Both are doubles, so swapping them would
// compile and simply find the wrong rows.
bool ProdutoNaOrdem(db::Database& banco, double idTabelaPcp, double sequencialProduto) {
  return ExistePar(banco, QStringLiteral("kovar_pcp.item_tabela_pcp"), QStringLiteral("id_tabela_pcp"),
                   idTabelaPcp, sequencialProduto);
}

// Lists the codes of the family's products that can be made from the carcass product: the
// product's group must name it as raw material, and its material must belong to the same family.
// The order is tested by product code, not by sequencial_produto, so an order item of another
// product row with the same code counts too. DISTINCT folds such rows into one code.
QStringList ProdutosMateriaPrimaFamilia(db::Database& banco, double idFamilia,
                                        double sequencialProdutoCarcaca, const QString& codigoProduto,
                                        double idTabelaPcp, const QString& tiposPeca) {
  Consulta c(
      banco,
      QStringLiteral(
          "SELECT DISTINCT pr.codigo_produto\n"
          "  FROM kovar_ven.produto pr\n"
          "  JOIN kovar_pcp.grupo g ON g.id_grupo = pr.id_grupo\n"
          " WHERE g.id_familia = :id_familia\n"
          "   AND EXISTS (SELECT 1 FROM kovar_pcp.grupo_materia_prima gmp\n"
          "                 JOIN kovar_ven.produto pc ON pc.sequencial_produto = gmp.sequencial_produto\n"
          "                 JOIN kovar_pcp.familia_materia_prima fmp\n"
          "                   ON fmp.codigo_material = pc.codigo_material AND fmp.id_familia = g.id_familia\n"
          "                WHERE gmp.id_grupo = g.id_grupo\n"
          "                  AND gmp.sequencial_produto = :sequencial_produto_carcaca)\n"
          "   AND (CAST(:codigo_produto AS varchar) = 'T' OR pr.codigo_produto::text = :codigo_produto)\n"
          "   AND EXISTS (SELECT 1 FROM kovar_pcp.item_tabela_pcp i\n"
          "                 JOIN kovar_ven.produto pi ON pi.sequencial_produto = i.sequencial_produto\n"
          "                WHERE i.id_tabela_pcp = :id_tabela_pcp AND pi.codigo_produto = "
          "pr.codigo_produto)\n"
          "   AND (CAST(:tipos_peca AS varchar) IS NULL\n"
          "        OR pr.tipo_peca = ANY (string_to_array(replace(:tipos_peca, ' ', ''), ',')))\n"
          " ORDER BY pr.codigo_produto"));
  c[QStringLiteral("id_familia")].setAsFloat(idFamilia);
  c[QStringLiteral("sequencial_produto_carcaca")].setAsFloat(sequencialProdutoCarcaca);
  // 'T' is the value that switches the statement's product filter off, so an empty code is turned
  // into it instead of being compared with the product codes.
  c[QStringLiteral("codigo_produto")].setAsString(codigoProduto.isEmpty() ? QStringLiteral("T")
                                                                          : codigoProduto);
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  // The statement strips the spaces and splits the list at its commas: "2, 9" becomes "2,9" and
  // lets through tipo_peca '2' or '9'. The filter is skipped when the parameter is NULL.
  c[QStringLiteral("tipos_peca")].setAsString(tiposPeca);
  c.q.Open();
  return Coluna(c.q);
}

// Lists products that are registered for the species, are items of the order and have the given
// piece type. A product with no species registered is left out here, although EspeciePermitida
// would accept it.
QStringList ProdutosDaEspecieNaOrdem(db::Database& banco, double idEspecie, double idTabelaPcp,
                                     int tipoPeca) {
  Consulta c(banco,
             QStringLiteral(
                 "SELECT DISTINCT pr.codigo_produto\n"
                 "  FROM kovar_pcp.parametro_quarteio_especie pqe\n"
                 "  JOIN kovar_ven.produto pr ON pr.sequencial_produto = pqe.sequencial_produto\n"
                 "  JOIN kovar_pcp.item_tabela_pcp i\n"
                 "    ON i.sequencial_produto = pr.sequencial_produto AND i.id_tabela_pcp = :id_tabela_pcp\n"
                 " WHERE pqe.id_especie_gado = :id_especie_gado\n"
                 "   AND pr.tipo_peca = CAST(:tipo_peca AS varchar)\n"
                 " ORDER BY pr.codigo_produto"));
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  c[QStringLiteral("id_especie_gado")].setAsFloat(idEspecie);
  // Bound as a number and cast to varchar in the statement, because the product's tipo_peca is
  // compared as text: 2 becomes '2'.
  c[QStringLiteral("tipo_peca")].setAsInteger(tipoPeca);
  c.q.Open();
  return Coluna(c.q);
}

// The strict form of the species test: a product with no species rows gives false here and true in
// EspeciePermitida, so the two are not interchangeable.
bool EspecieCadastradaProduto(db::Database& banco, double sequencialProduto, double idEspecie) {
  return ExistePar(banco, QStringLiteral("kovar_pcp.parametro_quarteio_especie"),
                   QStringLiteral("id_especie_gado"), idEspecie, sequencialProduto);
}

std::unique_ptr<db::Query> ConsultaRegistroAbate(db::Database& banco, std::int64_t idRegistroAbate) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT r.id_especie, r.data_abate, r.id_linha_abate, l.descricao descricao_linha,\n"
                     "       COALESCE(lb.descricao, l.descricao) descricao_linha_b,\n"
                     "       COALESCE(r.id_linha_abate_b, r.id_linha_abate) id_linha_abate_b\n"
                     "  FROM kovar_pec.registro_abate r\n"
                     "  LEFT JOIN kovar_pec.linha_abate l ON l.id_linha_abate = r.id_linha_abate\n"
                     "  LEFT JOIN kovar_pec.linha_abate lb ON lb.id_linha_abate = r.id_linha_abate_b\n"
                     " WHERE r.id_registro_abate = :id_registro_abate"));
  q->ParamByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
  return q;
}

RegistroAbateCarcaca LeRegistroAbate(db::Database& banco, std::int64_t idRegistroAbate) {
  // A piece's label reading asks for it: read ahead in the piece's scope.
  const auto consulta = ConsultaRegistroAbate(banco, idRegistroAbate);
  db::Query& q = *consulta;
  q.OpenKept();
  RegistroAbateCarcaca r;
  // An unknown carcass returns the structure in its initial state, with no separate sign that
  // nothing was found.
  if (q.Eof()) return r;
  r.idEspecie = q.FieldByName(QStringLiteral("ID_ESPECIE")).AsFloat();
  r.dataAbate = q.FieldByName(QStringLiteral("DATA_ABATE")).AsVariant();
  r.idLinhaAbate = q.FieldByName(QStringLiteral("ID_LINHA_ABATE")).AsFloat();
  r.descricaoLinha = q.FieldByName(QStringLiteral("DESCRICAO_LINHA")).AsString();
  r.idLinhaAbateB = q.FieldByName(QStringLiteral("ID_LINHA_ABATE_B")).AsFloat();
  r.descricaoLinhaB = q.FieldByName(QStringLiteral("DESCRICAO_LINHA_B")).AsString();
  return r;
}

// DescricaoEspecie reads this result by position, so the id has to stay first and the description
// second.
std::unique_ptr<db::Query> ConsultaDescricaoEspecie(db::Database& banco, double idEspecie) {
  return ConsultaPorChave(banco,
                          QStringLiteral("SELECT id_especie_gado, descricao FROM kovar_pec.especie_gado\n"
                                         " WHERE id_especie_gado = :id_especie_gado"),
                          QStringLiteral("id_especie_gado"), idEspecie);
}

QString DescricaoEspecie(db::Database& banco, double idEspecie) {
  const auto consulta = ConsultaDescricaoEspecie(banco, idEspecie);
  db::Query& q = *consulta;
  q.OpenKept();
  // An unknown species gives the bare separator, the same shape as a found one: id 3 described as
  // "X" reads "3 - X".
  if (q.Eof()) return QStringLiteral(" - ");
  return q.Fields(0).AsString() + QStringLiteral(" - ") + q.Fields(1).AsString();
}

namespace {

std::unique_ptr<db::Query> ConsultaRegraDoProduto(db::Database& banco, const QString& tabela,
                                                  const QString& coluna, double sequencialProduto,
                                                  double valor) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral("SELECT count(*), count(*) FILTER (WHERE %2 = :valor)\n"
                           "  FROM %1 WHERE sequencial_produto = :sequencial_produto")
                .arg(tabela, coluna));
  q->ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(sequencialProduto);
  q->ParamByName(QStringLiteral("valor")).setAsFloat(valor);
  return q;
}

// true when the product has no rows in the table or one of them holds valor.
bool RegraDoProduto(std::unique_ptr<db::Query> consulta) {
  db::Query& q = *consulta;
  q.OpenKept();
  // An aggregate without GROUP BY returns exactly one row, so the fields can be read without an
  // Eof test. Counts of 0 and 0 or of 2 and 1 permit, 2 and 0 refuse.
  return q.Fields(0).AsInteger() == 0 || q.Fields(1).AsInteger() > 0;
}

}  // namespace

// Binds the slaughter line rule without opening it; LinhaAbatePermitida opens this same statement.
std::unique_ptr<db::Query> ConsultaLinhaAbatePermitida(db::Database& banco, double sequencialProduto,
                                                       double idLinhaAbate) {
  return ConsultaRegraDoProduto(banco, QStringLiteral("kovar_pcp.parametro_quarteio_linha"),
                                QStringLiteral("id_linha_abate"), sequencialProduto, idLinhaAbate);
}

std::unique_ptr<db::Query> ConsultaEspeciePermitida(db::Database& banco, double sequencialProduto,
                                                    double idEspecie) {
  return ConsultaRegraDoProduto(banco, QStringLiteral("kovar_pcp.parametro_quarteio_especie"),
                                QStringLiteral("id_especie_gado"), sequencialProduto, idEspecie);
}

// A product with no lines registered accepts any line. Its first registered row turns the table
// into a closed list for that product.
bool LinhaAbatePermitida(db::Database& banco, double sequencialProduto, double idLinhaAbate) {
  return RegraDoProduto(ConsultaLinhaAbatePermitida(banco, sequencialProduto, idLinhaAbate));
}

// The same open-until-registered rule as for the lines, applied to the species table.
bool EspeciePermitida(db::Database& banco, double sequencialProduto, double idEspecie) {
  return RegraDoProduto(ConsultaEspeciePermitida(banco, sequencialProduto, idEspecie));
}

// For an unknown field the condition becomes 1 = 0, so the statement stays valid and opens empty.
// An empty result can thus mean an unknown field, an unknown carcass or a flag that is not 1.
void PreparaRegistroAbate(db::Query& q, std::int64_t idRegistroAbate, const QString& campo) {
  const std::optional<QString> coluna = ColunaEtiquetaLida(campo);
  // The flag's column comes from the fixed list; anything else is no flag.
  q.setSQL(QStringLiteral("SELECT id_registro_abate FROM kovar_pec.registro_abate\n"
                          " WHERE id_registro_abate = :id_registro_abate\n"
                          "   AND %1")
               .arg(coluna ? *coluna + QStringLiteral(" = 1") : QStringLiteral("1 = 0")));
  q.ParamByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
}

void AbreRegistroAbate(db::Query& q, std::int64_t idRegistroAbate, const QString& campo) {
  // The caller's query is reused from one reading to the next, so it is closed before its text and
  // parameters are replaced.
  q.Close();
  PreparaRegistroAbate(q, idRegistroAbate, campo);
  q.OpenKept();
}

// Returns the child products of the composition whose family has a traceability reference other
// than the given one. The joins are inner, so an empty result also covers a product without a
// composition and children whose material belongs to no family.
void PreparaVerificaComposicao(db::Query& q, const QString& codigoProduto, int referencia) {
  q.setSQL(QStringLiteral(
      "SELECT f.referencia_rastreabilidade referencia, cr.sequencial_produto_filho\n"
      "  FROM kovar_ven.produto p\n"
      "  JOIN kovar_ven.composicao_rastreabilidade cr ON cr.sequencial_produto = p.sequencial_produto\n"
      "  JOIN kovar_ven.produto pf ON pf.sequencial_produto = cr.sequencial_produto_filho\n"
      "  JOIN kovar_mat.material m ON m.codigo_material = pf.codigo_material\n"
      "  JOIN kovar_pcp.familia_materia_prima fmp ON fmp.codigo_material = m.codigo_material\n"
      "  JOIN kovar_pcp.familia f ON f.id_familia = fmp.id_familia\n"
      " WHERE p.codigo_produto::text = :codigo_produto\n"
      "   AND f.referencia_rastreabilidade <> CAST(:referencia AS varchar)\n"
      " ORDER BY cr.sequencial_produto_filho"));
  q.ParamByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
  // Sent as a number and cast to text for the comparison, so reference 2 is compared as '2'.
  q.ParamByName(QStringLiteral("referencia")).setAsInteger(referencia);
}

void AbreVerificaComposicao(db::Query& q, const QString& codigoProduto, int referencia) {
  q.Close();
  PreparaVerificaComposicao(q, codigoProduto, referencia);
  q.OpenKept();
}

// Gives one row per recorded anomaly, each repeating the carcass's own columns, or a single row
// with a NULL reason when there is none. A carcass without a weighing gives no row, because that
// join is an inner one.
std::unique_ptr<db::Query> ConsultaPesagemCarcaca(db::Database& banco, std::int64_t idRegistroAbate) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral(
      "SELECT p.id_carcaca_pesagem, r.sexo, r.data_abate, h.motivo_desclassificacao\n"
      "  FROM kovar_pec.registro_abate r\n"
      "  JOIN kovar_pec.carcaca_pesagem p ON p.id_carcaca_pesagem = r.id_carcaca_pesagem\n"
      "  LEFT JOIN kovar_pec.historico_anomalia h ON h.id_registro_abate = r.id_registro_abate\n"
      " WHERE r.id_registro_abate = :id_registro_abate\n"
      " ORDER BY h.id_historico_anomalia"));
  q->ParamByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
  return q;
}

std::optional<PesagemCarcaca> LePesagemCarcaca(db::Database& banco, std::int64_t idRegistroAbate) {
  const auto consulta = ConsultaPesagemCarcaca(banco, idRegistroAbate);
  db::Query& q = *consulta;
  q.OpenKept();
  if (q.Eof()) return std::nullopt;
  PesagemCarcaca r;
  r.idCarcacaPesagem = q.Fields(0).AsFloat();
  r.sexo = q.Fields(1).AsString();
  r.dataAbate = q.Fields(2).AsVariant();
  // Starts on the current row, so the reason on the row already used for the other fields is
  // included, and follows the order of the anomaly ids. A carcass without anomalies still adds one
  // entry, read from the NULL column, so the length of motivos does not tell whether there was
  // one.
  for (; !q.Eof(); q.Next()) r.motivos << q.Fields(3).AsString();
  return r;
}

// Looks for quartering records of this carcass, side and piece type that still stand; once
// data_estorno is filled, a record no longer shows up here.
void PreparaVerificaRastreabilidade(db::Query& q, std::int64_t idRegistroAbate, int tipoPeca, int banda) {
  q.setSQL(
      QStringLiteral("SELECT id_quarteio FROM kovar_pcp.quarteio\n"
                     " WHERE id_registro_abate = :id_registro_abate\n"
                     "   AND tipo_peca = :tipo_peca\n"
                     "   AND banda = :banda\n"
                     "   AND data_estorno IS NULL"));
  q.ParamByName(QStringLiteral("id_registro_abate")).setAsInteger(idRegistroAbate);
  q.ParamByName(QStringLiteral("tipo_peca")).setAsInteger(tipoPeca);
  q.ParamByName(QStringLiteral("banda")).setAsInteger(banda);
}

void AbreVerificaRastreabilidade(db::Query& q, std::int64_t idRegistroAbate, int tipoPeca, int banda) {
  q.Close();
  PreparaVerificaRastreabilidade(q, idRegistroAbate, tipoPeca, banda);
  q.OpenKept();
}

}  // namespace weighing
