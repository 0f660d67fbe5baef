// The screens' lists: the storage addresses, the box-number parameters, the
// day's quartering weighings (Q, C) and the racks with their pieces (G, C).
#include "db/database.h"
#include "rtl/variant.h"
#include "weighing/u_pesagemdetalhe.h"

namespace {
// Sets a parameter if the statement has it and passes over it if not. The statements differ by
// screen: the rack lists of C have no :nome_terminal and those of G no :id_tabela_pcp, yet one
// routine binds both. A misspelt name is passed over just as silently.
void liga(db::Query* q, const char* nome, const rtl::Variant& v) {
  if (db::Param* p = q->FindParam(QString::fromLatin1(nome))) p->setValue(v);
}

// The pieces of the rack screens, one part of the rack lists.
QString pecasGancheira(bool corteMenor) {
  // PreparaGrades wraps this text twice, once for the pieces and once for the rack totals, so a
  // condition added here changes both lists alike and the totals keep matching the pieces below
  // them. It must stay without an ORDER BY, since it is used as a subquery.
  QString sql = QStringLiteral(
      "  SELECT q.id_pallet, q.id_quarteio, q.data_movimentacao, le.numero_caixa, p.codigo_produto,\n"
      "         p.descricao, q.peso, q.tara, le.quantidade, le.data_impressa, le.id_item_tabela_pcp,\n"
      "         nvl(t.id_ordem_venda, it.id_ordem_venda) id_ordem_venda, t.operacao, q.id_lote_entrada\n"
      "    FROM kovar_pcp.quarteio q\n"
      "    JOIN kovar_ven.produto p ON p.sequencial_produto = q.sequencial_produto\n"
      "    JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = q.codigo_almoxarifado\n");
  // C filters on the order of the box row, so a piece without a box could not match anyway. G
  // keeps such a piece, with the box columns null.
  sql +=
      corteMenor
          ? QStringLiteral("    JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n")
          : QStringLiteral(
                "    LEFT JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n");
  // The order kept on the box comes before the one on the weighing row; GravaPesagem leaves the
  // latter null on C. Pieces with a reversal date drop out of the lists and of the rack totals.
  sql += QStringLiteral(
      "    LEFT JOIN kovar_pcp.pallet pa ON pa.id_pallet = q.id_pallet\n"
      "    LEFT JOIN kovar_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
      "    LEFT JOIN kovar_pcp.tabela_pcp t ON t.id_tabela_pcp = nvl(le.id_tabela_pcp, q.id_tabela_pcp)\n"
      "   WHERE q.data_estorno IS NULL\n"
      "     AND a.codigo_empresa = :codigo_empresa\n"
      "     AND q.id_linha_producao = :linha_producao\n");
  // C lists one production order on one day, by weighing date, and needs no second half, because
  // the allocation date plays no part there.
  if (corteMenor) {
    sql += QStringLiteral(
        "     AND q.origem = 'C'\n"
        "     AND le.id_tabela_pcp = :id_tabela_pcp\n"
        "     AND trunc(q.data_movimentacao) = :data_movimentacao\n");
    return sql;
  }
  // Racks allocated on the day, and racks not allocated yet weighed on it.
  const QString comum = sql + QStringLiteral(
                                  "     AND q.origem = 'G'\n"
                                  "     AND (q.nome_terminal IS NULL OR q.nome_terminal = :nome_terminal)\n");
  // The halves exclude each other on data_alocacao, so UNION ALL cannot bring a piece twice. A
  // rack weighed on Monday and allocated on Tuesday shows under Monday until it is allocated and
  // under Tuesday afterwards. A piece whose rack has no row falls in the second half, as the LEFT
  // JOIN gives it a null allocation date.
  return comum +
         QStringLiteral(
             "     AND pa.data_alocacao IS NOT NULL\n"
             "     AND trunc(pa.data_alocacao) = :data_movimentacao\n"
             "  UNION ALL\n") +
         comum +
         QStringLiteral(
             "     AND pa.data_alocacao IS NULL\n"
             "     AND trunc(q.data_movimentacao) = :data_movimentacao\n");
}
}  // namespace

// Sets statements and grid columns but opens none of the lists. It has to run before
// Atualiza_Grids and AbreGradesGancheira, and before PreparaGancheira, which copies the finished
// text of Q_Pallet.
void TF_PesagemDetalhe::PreparaGrades() {
  const bool q = perfil_.tela == TelaPesagem::Quarteio;
  const bool c = perfil_.tela == TelaPesagem::CorteMenor;
  // GravaPesagem reads the box-number format, the company flag and the SIF from this list's
  // current row.
  Q_ParametroNumeroEtiqueta->setSQL(
      QStringLiteral("SELECT p.*, e.sif\n"
                     "  FROM kovar_pcp.parametro_numero_etiqueta p\n"
                     "  JOIN kovar_fis.empresa e ON e.codigo_empresa = p.codigo_empresa\n"
                     " WHERE p.codigo_empresa = :codigo_empresa"));
  // Q and G store in production chambers only.
  Q_Enderecamento->setSQL(
      QStringLiteral("SELECT e.id_endereco_almoxarifado, e.descricao, e.codigo_almoxarifado, e.id_camara\n"
                     "  FROM kovar_mat.endereco_almoxarifado e\n") +
      (c ? QString()
         : QStringLiteral(
               "  JOIN kovar_mat.camara c ON c.id_camara = e.id_camara AND c.tipo_camara = 'P'\n")) +
      QStringLiteral(" WHERE e.codigo_almoxarifado = :codigo_almoxarifado\n"
                     "   AND e.ativo = 1\n"
                     " ORDER BY e.busca"));
  // The current row of this list matters beyond the combo: GravaPesagem takes ID_CAMARA from it
  // for the box and, on G, for the rack.
  cbxEnderecamento->setListSource(Q_Enderecamento, QStringLiteral("ID_ENDERECO_ALMOXARIFADO"),
                                  QStringLiteral("DESCRICAO"));

  // G has no list of single weighings, so its Q_PesagemQuarteio gets no statement, and
  // Atualiza_Grids leaves early on that screen. The quoted aliases are the captions the operator
  // sees, which is why setDisplayFormat names the column "Peso".
  if (q || c) {
    QString sql = QStringLiteral(
        "SELECT p.codigo_produto \"Produto\", p.descricao \"Descrição\", le.quantidade \"Peças\",\n"
        "       q.peso \"Peso\", le.numero_caixa \"Série\",\n"
        "       CASE q.forma_pesagem WHEN 'Q' THEN 'Quarteio' WHEN 'C' THEN 'Cortes Menores'\n"
        "            WHEN 'P' THEN 'Produção Tendal' WHEN 'G' THEN 'Gancheira' WHEN 'R' THEN 'Reprocesso'\n"
        "       END \"Tipo\",\n"
        "       ea.descricao \"Endereço\",\n"
        "       CASE q.origem WHEN 'Q' THEN 'Quarteio' WHEN 'E' THEN 'Expedição' WHEN 'G' THEN 'Gancheira'\n"
        "            WHEN 'R' THEN 'Recepção Produtos' END \"Origem\",\n"
        "       q.id_quarteio, q.peso - q.tara peso_liquido, le.id_gancheira, le.numero_caixa, "
        "q.id_lote_entrada\n"
        "  FROM kovar_pcp.quarteio q\n"
        "  JOIN kovar_ven.produto p ON p.sequencial_produto = q.sequencial_produto\n");
    sql += c ? QStringLiteral("  JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n")
             : QStringLiteral(
                   "  LEFT JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n");
    sql += QStringLiteral(
        "  LEFT JOIN kovar_mat.endereco_almoxarifado ea\n"
        "    ON ea.id_endereco_almoxarifado = q.id_endereco_almoxarifado\n"
        " WHERE q.data_estorno IS NULL\n"
        "   AND trunc(q.data_movimentacao) = :data_movimentacao\n"
        "   AND q.id_linha_producao = :linha_producao\n");
    // C selects by the order on the box, whatever the origin of the piece; Q selects by origin and
    // has no order parameter.
    sql += c ? QStringLiteral("   AND le.id_tabela_pcp = :id_tabela_pcp\n")
             : QStringLiteral("   AND q.origem = 'Q'\n");
    sql += QStringLiteral(" ORDER BY q.id_quarteio DESC");
    Q_PesagemQuarteio->setSQL(sql);
  }
  // The hidden columns stay in the statement so that code can read them from the current row. The
  // box number comes twice for this reason: once as the visible "Série" and once under its own
  // name.
  if (DBGrid1) {
    DBGrid1->setDataSource(Q_PesagemQuarteio);
    for (const char* oculto :
         {"ID_QUARTEIO", "PESO_LIQUIDO", "ID_GANCHEIRA", "NUMERO_CAIXA", "ID_LOTE_ENTRADA"})
      DBGrid1->hideField(QString::fromLatin1(oculto));
    DBGrid1->setDisplayFormat(QStringLiteral("Peso"), QStringLiteral("##,###,##0.0"));
  }

  if (grdPallet) {
    const QString pecas = pecasGancheira(c);
    Q_PesagemGancheira->setSQL(
        QStringLiteral("SELECT x.id_pallet, x.id_quarteio, to_char(x.data_movimentacao, 'HH24:MI:SS') hora,\n"
                       "       x.numero_caixa etiqueta, x.codigo_produto produto, x.descricao, x.peso,\n"
                       "       x.quantidade pecas, x.data_impressa, x.codigo_produto, x.id_item_tabela_pcp,\n"
                       "       x.id_ordem_venda, x.operacao, x.id_lote_entrada\n"
                       "  FROM (\n") +
        pecas + QStringLiteral("  ) x\n ORDER BY x.id_pallet DESC, x.id_quarteio DESC"));
    // One row per rack. Pieces without a box have a null quantity, which sum skips; a rack made up
    // of such pieces alone would give null, and nvl turns it into 0. Two pieces of 50 and 48 with
    // a tare of 2 each give PESO_LIQUIDO 98 and PESO_BRUTO 102.
    Q_Pallet->setSQL(
        QStringLiteral("SELECT x.id_pallet, nvl(sum(x.quantidade), 0) qtd_pecas, sum(x.peso) peso_liquido,\n"
                       "       sum(x.peso + x.tara) peso_bruto\n"
                       "  FROM (\n") +
        pecas + QStringLiteral("  ) x\n GROUP BY x.id_pallet\n ORDER BY x.id_pallet DESC"));
    grdPallet->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("##,###,##0.0"));
    grdPallet->setDisplayFormat(QStringLiteral("PESO_LIQUIDO"), QStringLiteral("##,###,##0.0"));
    // ID_PALLET ties the two lists together, so both statements must go on returning it under this
    // name.
    grdPallet->setSources(Q_Pallet, QStringLiteral("ID_PALLET"), Q_PesagemGancheira,
                          QStringLiteral("ID_PALLET"));
    grdPallet->setMasterColumns(
        {QStringLiteral("ID_PALLET"), QStringLiteral("QTD_PECAS"), QStringLiteral("PESO_LIQUIDO")},
        {QStringLiteral("Pallet"), QStringLiteral("Peças"), QStringLiteral("Peso Líquido")});
    grdPallet->setDetailColumns(
        {QStringLiteral("HORA"), QStringLiteral("ETIQUETA"), QStringLiteral("PRODUTO"),
         QStringLiteral("DESCRICAO"), QStringLiteral("PESO"), QStringLiteral("PECAS"),
         QStringLiteral("DATA_IMPRESSA")},
        {QStringLiteral("Hora"), QStringLiteral("Etiqueta"), QStringLiteral("Produto"),
         QStringLiteral("Descrição"), QStringLiteral("Peso"), QStringLiteral("Peças"),
         QStringLiteral("Data Impressão")});
  }
}

void TF_PesagemDetalhe::Atualiza_Grids() {
  if (perfil_.tela == TelaPesagem::Gancheira) return;
  Q_PesagemQuarteio->Close();
  liga(Q_PesagemQuarteio, "data_movimentacao", DataEntrada());
  liga(Q_PesagemQuarteio, "linha_producao", LinhaEntrada(QStringLiteral("ID_LINHA_PRODUCAO")));
  if (edtOrdemProducao) {
    bool ok = false;
    const int ordem = edtOrdemProducao->text().trimmed().toInt(&ok);
    // Text that is not a whole number binds null. An equality with null matches no row, so on C an
    // empty or mistyped order gives an empty list instead of the pieces of other orders.
    liga(Q_PesagemQuarteio, "id_tabela_pcp", ok ? rtl::Variant(ordem) : rtl::Variant::null());
  }
  Q_PesagemQuarteio->Open();
  if (DBGrid1) DBGrid1->refresh();
}

// Binds one rack list to the entry's company, day, line and terminal and opens it.
// AbreGradesGancheira uses it for both grid lists and btnEtiquetaPalletClick for Q_UltimoPallet,
// so the label dialog selects racks by the same rules as the grid.
void TF_PesagemDetalhe::AbreConsultaGancheira(db::Query* q) {
  q->Close();
  liga(q, "codigo_empresa", LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
  liga(q, "data_movimentacao", DataEntrada());
  liga(q, "linha_producao", LinhaEntrada(QStringLiteral("ID_LINHA_PRODUCAO")));
  liga(q, "nome_terminal", nomeTerminal);
  if (edtOrdemProducao) {
    bool ok = false;
    const int ordem = edtOrdemProducao->text().trimmed().toInt(&ok);
    liga(q, "id_tabela_pcp", ok ? rtl::Variant(ordem) : rtl::Variant::null());
  }
  q->Open();
}

// First opening of the rack grid, with the same values bound to both lists. It needs grdPallet to
// exist, as it does not test for it.
void TF_PesagemDetalhe::AbreGradesGancheira() {
  for (db::Query* q : {Q_Pallet, Q_PesagemGancheira}) AbreConsultaGancheira(q);
  grdPallet->refresh();
}

// Rereads both rack lists and puts the cursor back on the rack that was selected. Nothing is bound
// here: the lists repeat the selection last set by AbreConsultaGancheira, so a change of day or
// order has to go through that method.
void TF_PesagemDetalhe::ReabreGradesPallet() {
  // The two lists are read in one round trip. A statement of the label job
  // in between could as well have come after the reads.
  db::QueryBatch lote(Q_Pallet->database());
  // The rows read ahead hold until this thread's next statement. Any other query placed between
  // lote.open() and the two Open calls would therefore undo the single round trip.
  lote.add(*Q_PesagemGancheira, db::QueryBatch::Validity::UntilThisThreadsNextStatement);
  lote.add(*Q_Pallet, db::QueryBatch::Validity::UntilThisThreadsNextStatement);
  lote.open();
  Q_PesagemGancheira->Close();
  Q_PesagemGancheira->Open();
  // The rack and its row number are taken before Close, since both are lost once the list is
  // reopened. The 0 stands for no rack selected and skips the repositioning below.
  const rtl::Variant atual = Q_Pallet->Active() && !Q_Pallet->IsEmpty()
                                 ? Q_Pallet->FieldByName(QStringLiteral("ID_PALLET")).AsVariant()
                                 : rtl::Variant(0);
  const int linha = Q_Pallet->RecNo();
  Q_Pallet->Close();
  Q_Pallet->Open();
  // The rack is looked up by number first, as new racks enter at the top and shift the rows. If it
  // is gone, the cursor stays at the same height: with row 3 of 5 removed, row 3 of the remaining
  // 4 is selected. If it was row 5, that position no longer exists and the cursor stays where
  // Locate left it.
  if (!atual.isEmpty() && atual.toDouble() != 0 && !Q_Pallet->Locate(QStringLiteral("ID_PALLET"), atual) &&
      linha > 0 && linha <= Q_Pallet->RecordCount())
    Q_Pallet->setRecNo(linha);
  grdPallet->refresh();
}

void TF_PesagemDetalhe::AtualizaGrid() {
  // Does nothing on a screen without the rack grid or before the lists were first opened, when no
  // values are bound yet.
  if (!grdPallet || !Q_PesagemGancheira->Active()) return;
  ReabreGradesPallet();
  // The traceability panel follows the latest weighed piece.
  Q_PesagemGancheira->First();
  // After First() the row is the highest piece number of the highest rack number, because the list
  // sorts both downwards. Changing that ORDER BY would change the piece handed over here.
  DecisaoControlePecas(Q_PesagemGancheira);
}

// Unlike AtualizaGrid, this does not need the lists to be open already. It also unfolds the racks
// so that their pieces show.
void TF_PesagemDetalhe::AtualizaGradePallet() {
  if (!grdPallet) return;
  ReabreGradesPallet();
  grdPallet->expandMasters();
  VerificaControlePecas();
}
