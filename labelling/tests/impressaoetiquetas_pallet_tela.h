#pragma once
// The label screen with pallet labels for its order item: pallets of two
// boxes with pallet layout 1, which prints the pallet's id; the pallets as
// "id/situacao/boxes" and the boxes confirmed on the scale.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "impressaoetiquetas_caixa_tela.h"
#include "labelling/u_impressaoetiquetas_caixa.h"
#include "ui/messages.h"

class PalletTela : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Pallet layout 1 prints the pallet's id.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (1, 'PALLET', 1, 1, 'SELECT id_pallet PALLET FROM kovar_pcp.pallet WHERE id_pallet = :ID_PALLET',
        '^XA^FDP<<PALLET>>^FS^XZ');
)SQL"));
  }

  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    exec(QStringLiteral("DELETE FROM kovar_pcp.pallet"));
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1"));
    exec(QStringLiteral(
        "UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1, id_layout_etiqueta_pallet = 1, "
        "quantidade_produzida_pallet = 2, unidade_produzida_pallet = 'C', pallet_distinto = 0 "
        "WHERE id_item_tabela_pcp = 41"));
  }

  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    exec(
        QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = NULL "
                       "WHERE id_item_tabela_pcp = 41"));
  }

  // The open pallets as "id/situacao/boxes", oldest first.
  static QString pallets() {
    return valor(QStringLiteral(
        "SELECT string_agg(concat_ws('/', p.id_pallet, p.situacao, "
        "(SELECT count(*) FROM kovar_pcp.lote_entrada l WHERE l.id_pallet = p.id_pallet)), ' ' "
        "ORDER BY p.id_pallet) FROM kovar_pcp.pallet p"));
  }
  static QString ids(std::initializer_list<double> v) {
    QStringList r;
    for (double d : v) r << QString::number(qint64(d));
    return r.join(u' ');
  }
  // The next box on the scale, confirmed automatically.
  void caixa(TF_ImpressaoEtiquetas* t, double kg) {
    t->Nova_Pesagem = true;
    le(0);
    pesa(kg);
  }
  static std::vector<QString> textos(const std::vector<QByteArray>& jobs) {
    std::vector<QString> r;
    for (const QByteArray& j : jobs) r.push_back(QString::fromLatin1(j).trimmed());
    return r;
  }
};
