// The rows of the screens' lists against the database: the racks and
// pieces of the hook-rack screen (racks allocated on the day, racks not yet
// allocated weighed on the day, this station's, reversed pieces left out),
// the boning line's racks of the typed order, the current rack kept when
// the list is refreshed, and the quartering screen's day list.
#include <gtest/gtest.h>

#include "db/database.h"
#include "pesagemdetalhe_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TC = TF_PesagemGancheiraDetalheCorteMenor;
using TG = TF_PesagemGancheiraDetalhe;
using TQ = TF_QuarteioDetalhe;

class PesagemDetalheGrades : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    // Racks: 501 allocated today (its piece weighed yesterday), 502 not
    // allocated and weighed today (one piece reversed, one of no station),
    // 503 allocated yesterday, 504 not allocated weighed yesterday, 505 of
    // another station, 506 of another line; boning racks 601 (order 210)
    // and 602 (order 100); Q's pieces of today, yesterday, reversed, a hook
    // piece and another line's.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'QUARTO TRASEIRO');
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, data_alocacao)
VALUES (501, LOCALTIMESTAMP(0) - interval '1 day', 'OPER1', 'C', 'M', LOCALTIMESTAMP(0)),
       (502, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL),
       (503, LOCALTIMESTAMP(0) - interval '1 day', 'OPER1', 'C', 'M', LOCALTIMESTAMP(0) - interval '1 day'),
       (504, LOCALTIMESTAMP(0) - interval '1 day', 'OPER1', 'C', 'M', NULL),
       (505, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL), (506, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL),
       (601, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL), (602, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    id_tabela_pcp)
VALUES (1, 'G501A', 900, 5, 1, 501, NULL), (2, 'G502A', 900, 5, 1, 502, NULL), (3, 'G502B', 900, 5, 1, 502, NULL),
       (4, 'G502C', 900, 5, 1, 502, NULL), (5, 'G503A', 900, 5, 1, 503, NULL), (6, 'G504A', 900, 5, 1, 504, NULL),
       (7, 'G505A', 900, 5, 1, 505, NULL), (8, 'G506A', 900, 5, 1, 506, NULL),
       (9, 'C601A', 900, 5, 2, 601, 210), (10, 'C602A', 900, 5, 2, 602, 100),
       (11, 'Q-HOJE', 900, 5, 1, NULL, 100), (12, 'Q-ONTEM', 900, 5, 1, NULL, 100),
       (13, 'Q-ESTORNO', 900, 5, 1, NULL, 100), (14, 'Q-OUTRA', 900, 5, 1, NULL, 100),
       (15, 'Q-NOVA', 900, 5, 1, NULL, 100);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, nome_terminal, id_lote_entrada, data_estorno)
VALUES (1, 1, 900, LOCALTIMESTAMP(0) - interval '1 day', 5, 0, 10, 'G', 501, 'ESTACAO01', 1, NULL),
       (2, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'G', 502, 'ESTACAO01', 2, NULL),
       (3, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'G', 502, 'ESTACAO01', 3, LOCALTIMESTAMP(0)),
       (4, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'G', 502, NULL, 4, NULL),
       (5, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'G', 503, 'ESTACAO01', 5, NULL),
       (6, 1, 900, LOCALTIMESTAMP(0) - interval '1 day', 5, 0, 10, 'G', 504, 'ESTACAO01', 6, NULL),
       (7, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'G', 505, 'OUTRA', 7, NULL),
       (8, 1, 900, LOCALTIMESTAMP(0), 5, 0, 21, 'G', 506, 'ESTACAO01', 8, NULL),
       (9, 1, 900, LOCALTIMESTAMP(0), 5, 0, 21, 'C', 601, 'ESTACAO01', 9, NULL),
       (10, 1, 900, LOCALTIMESTAMP(0), 5, 0, 21, 'C', 602, 'ESTACAO01', 10, NULL),
       (11, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'Q', NULL, 'ESTACAO01', 11, NULL),
       (12, 1, 900, LOCALTIMESTAMP(0) - interval '1 day', 5, 0, 10, 'Q', NULL, 'ESTACAO01', 12, NULL),
       (13, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'Q', NULL, 'ESTACAO01', 13, LOCALTIMESTAMP(0)),
       (14, 1, 900, LOCALTIMESTAMP(0), 5, 0, 21, 'Q', NULL, 'ESTACAO01', 14, NULL),
       (15, 1, 900, LOCALTIMESTAMP(0), 5, 0, 10, 'Q', NULL, 'ESTACAO01', 15, NULL);
)SQL"));
  }

  // A column of a list's rows, in the order shown.
  static QStringList coluna(db::Query* q, const char* campo) {
    QStringList r;
    const rtl::Variant atual = q->FieldByName(QString::fromLatin1(campo)).AsVariant();
    for (q->First(); !q->Eof(); q->Next()) r << q->FieldByName(QString::fromLatin1(campo)).AsString();
    q->Locate(QString::fromLatin1(campo), atual);
    return r;
  }
};

TEST_F(PesagemDetalheGrades, AsGancheirasDoDiaDaEstacao) {
  auto* g = cria<TG>(F_PesagemGancheiraDetalhe);
  EXPECT_EQ(coluna(g->Q_Pallet, "ID_PALLET"), (QStringList{"502", "501"}));
  EXPECT_EQ(coluna(g->Q_PesagemGancheira, "ETIQUETA"), (QStringList{"G502C", "G502A", "G501A"}));
  g->Q_Pallet->Locate(QStringLiteral("ID_PALLET"), rtl::Variant(502));
  EXPECT_EQ(g->Q_Pallet->FieldByName(QStringLiteral("QTD_PECAS")).AsInteger(), 2)
      << "the reversed piece left out";

  // Refreshed with a new rack first in the list: the operator stays on 501.
  g->Q_Pallet->Locate(QStringLiteral("ID_PALLET"), rtl::Variant(501));
  exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET id_linha_producao = 10 WHERE id_quarteio = 8"));
  g->AtualizaGrid();
  exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET id_linha_producao = 21 WHERE id_quarteio = 8"));
  EXPECT_EQ(coluna(g->Q_Pallet, "ID_PALLET"), (QStringList{"506", "502", "501"}));
  EXPECT_EQ(g->Q_Pallet->FieldByName(QStringLiteral("ID_PALLET")).AsInteger(), 501);
}

TEST_F(PesagemDetalheGrades, OsCortesMenoresMostramOsPalletsDaOrdem) {
  auto* c = cria<TC>(F_PesagemGancheiraDetalheCorteMenor);
  ASSERT_EQ(c->edtOrdemProducao->text(), QStringLiteral("210"));
  c->AtualizaGradePallet();
  EXPECT_EQ(coluna(c->Q_Pallet, "ID_PALLET"), QStringList{"601"});
  EXPECT_EQ(coluna(c->Q_PesagemGancheira, "ETIQUETA"), QStringList{"C601A"});
}

TEST_F(PesagemDetalheGrades, AListaDoDiaDoQuarteio) {
  auto* q = cria<TQ>(F_QuarteioDetalhe);
  q->Atualiza_Grids();
  EXPECT_EQ(coluna(q->Q_PesagemQuarteio, "NUMERO_CAIXA"), (QStringList{"Q-NOVA", "Q-HOJE"}));
}

}  // namespace
