// The label screen's keys as the operator presses them into the focused
// control, row by row of the key table, in the states that matter: the
// button enabled and disabled, shown and hidden, the panels up and down;
// each case asserts what the screen shows afterwards (the forms and
// messages it opened, the focus, the boxes recorded) or that nothing
// happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "impressaoetiquetas_caixa_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class Teclas : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // The order's raw material: slaughter sequences 5 and 6; the operator's
    // lot rights (none: Alt+F9 refuses with its text).
    lotesDaOrdem410();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_rh.funcionario (nome, username, permite_alterar_lote_imp_eqta, solicita_senha_altera_lote)
VALUES ('OPERADOR', 'OPER1', 0, 0);
)SQL"));
  }

  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = NULL WHERE id_tabela_pcp = 410;"
        "UPDATE kovar_ven.produto SET exige_etiqueta_interna = NULL WHERE sequencial_produto = 950;"
        "DELETE FROM kovar_pcp.lote_entrada_lote_abate;"));
  }

  // The order asks for the slaughter lots: the panel up, its list empty.
  static void comLotes(Tela* t) {
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = 410"));
    produto3001NaOrdem410(t);
    t->AjustaPainelLoteAbate();
    ASSERT_FALSE(t->pnlLoteAbate->isHidden());
    t->LimpaLotesAbate(410);
  }
  // ... with the rows of sequences 5 (3 pieces) and 6 (2), the second current.
  static void comDuasLinhas(Tela* t) {
    comLotes(t);
    foca(t, t->dbeNumeroLote);  // the operator is in the lot group
    for (const auto& [sequencia, pecas] : {std::pair{"5", "3"}, std::pair{"6", "2"}}) {
      t->Q_LoteAbate->Append();
      t->Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(QString::fromLatin1(sequencia));
      t->Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(QString::fromLatin1(pecas));
      t->Q_LoteAbate->Post();
    }
    ASSERT_EQ(t->Q_LoteAbate->RecNo(), 2);
  }

  // The focus where the operator left it, the window active.
  static void foca(Tela* t, QWidget* w) {
    QApplication::setActiveWindow(t);
    w->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
  }

  // The key into the control that has the focus. Every dialog a key opens
  // is cancelled; what showed is returned as "kind: text".
  QStringList tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    scope_.clear();
    for (const char* f : {"TF_VerificaSenha", "TF_ImpressaoEtiquetasDetalhe", "TF_ImpressaoEtiquetasTara",
                          "TF_LeituraPreEtiqueta", "TF_ImpressaoEtiquetaConferencia",
                          "TF_ImpressaoEtiquetasAlteraLote", "TF_LoginLiberacaoPesagemDesossa"})
      ui::seam::answerForm(QString::fromLatin1(f), ui::mrCancel);
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco) << "no focus";
    QTest::keyClick(foco ? foco : tela_.data(), k, m);
    // The screen active again once a dialog it opened has gone.
    QApplication::setActiveWindow(tela_);
    QApplication::processEvents();
    fimDosJobs();
    QStringList r;
    for (const auto& s : scope_.shown())
      r << s.kind + (s.text.isEmpty() ? QString() : QStringLiteral(": ") + s.text);
    scope_.clear();
    return r;
  }

  // A tool button taken off its bar, as the screen hides its buttons.
  static void esconde(QToolButton* b) {
    if (auto* barra = qobject_cast<QToolBar*>(b->parentWidget())) {
      for (QAction* a : barra->actions())
        if (barra->widgetForAction(a) == b) a->setVisible(false);
    } else {
      b->hide();
    }
    QApplication::processEvents();
    ASSERT_FALSE(b->isVisibleTo(b->window()));
  }

  static QString foco() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
  }
};

struct Caso {
  const char* nome;
  Qt::Key tecla;
  Qt::KeyboardModifiers mods;
  // The state before the key; returns where the focus is.
  std::function<QWidget*(Tela*)> estado;
  QStringList vistas;                  // the forms the key opened, "kind: text"
  std::function<void(Tela*)> confere;  // what else the operator sees afterwards
};

const Qt::KeyboardModifiers kNada = Qt::NoModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;

QString msg(const char* texto) { return QStringLiteral("TF_MensagemPadrao: ") + QString::fromUtf8(texto); }

// The toolbar keys: each acts on its button only while the button is shown
// and enabled, and does nothing else.
TEST_F(Teclas, BotoesDaBarra) {
  const QString login = QStringLiteral("TF_VerificaSenha");
  const Caso casos[] = {
      {"F1 production",
       Qt::Key_F1,
       kNada,
       [](Tela* t) {
         t->Habilita_Desabilita_Botoes(false);
         return t->CheckBox2;
       },
       {},
       [](Tela* t) {
         EXPECT_FALSE(t->B_Producao->isEnabled());
         EXPECT_TRUE(t->Edit2->isEnabled());
         EXPECT_EQ(foco(), QStringLiteral("Edit2"));
         EXPECT_EQ(t->Operacao, QStringLiteral("PR"));
         EXPECT_TRUE(t->pesagemAtiva);
       }},
      {"F1 disabled",
       Qt::Key_F1,
       kNada,
       [](Tela* t) {
         t->Habilita_Desabilita_Botoes(false);
         t->B_Producao->setEnabled(false);
         t->pesagemAtiva = false;
         return t->CheckBox2;
       },
       {},
       [](Tela* t) {
         EXPECT_FALSE(t->Edit2->isEnabled());
         EXPECT_FALSE(t->pesagemAtiva);
         EXPECT_EQ(foco(), QStringLiteral("CheckBox2"));
       }},
      {"F1 hidden",
       Qt::Key_F1,
       kNada,
       [](Tela* t) {
         t->Habilita_Desabilita_Botoes(false);
         esconde(t->B_Producao);
         t->pesagemAtiva = false;
         return t->CheckBox2;
       },
       {},
       [](Tela* t) { EXPECT_FALSE(t->Edit2->isEnabled()); }},
      {"F2 product",
       Qt::Key_F2,
       kNada,
       [](Tela* t) {
         t->Edit2->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("Edit2")); }},
      {"F2 disabled",
       Qt::Key_F2,
       kNada,
       [](Tela* t) {
         t->Edit2->setEnabled(true);
         t->btnProduto->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("CheckBox2")); }},
      {"F4 pallet panel",
       Qt::Key_F4,
       kNada,
       [](Tela* t) {
         t->PnlPallet->show();
         return t->CheckBox2;
       },
       {msg("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!")},
       nullptr},
      {"F4 pallet button hidden",
       Qt::Key_F4,
       kNada,
       [](Tela* t) {
         t->PnlPallet->show();
         t->b_pallet->hide();
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F4 no pallet panel",
       Qt::Key_F4,
       kNada,
       [](Tela* t) {
         t->PnlPallet->hide();
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F6 pallet panel",
       Qt::Key_F6,
       kNada,
       [](Tela* t) {
         t->PnlPallet->show();
         t->nId_PalletAnterior = 77;
         return t->CheckBox2;
       },
       {QStringLiteral("MessageDlg: Deseja reabrir o Pallet: 77 ?")},
       nullptr},
      {"F6 reopen button hidden",
       Qt::Key_F6,
       kNada,
       [](Tela* t) {
         t->PnlPallet->show();
         t->b_reabrirpallet->hide();
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F6 no pallet panel",
       Qt::Key_F6,
       kNada,
       [](Tela* t) {
         t->PnlPallet->hide();
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"Alt+F6 tare",
       Qt::Key_F6,
       kAlt,
       [](Tela* t) {
         t->pnlTaraRecipienteIndustrial->show();
         t->B_Tara->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("cmbRecipienteIndustrial")); }},
      {"Alt+F6 disabled",
       Qt::Key_F6,
       kAlt,
       [](Tela* t) {
         t->pnlTaraRecipienteIndustrial->show();
         t->B_Tara->setEnabled(false);
         t->PnlPallet->show();
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("CheckBox2")); }},  // nor the F6 row
      {"F10 second copy",
       Qt::Key_F10,
       kNada,
       [](Tela* t) {
         t->B_SegundaVia->setEnabled(true);
         return t->CheckBox2;
       },
       {login},
       [](Tela* t) { EXPECT_TRUE(t->segunda_via); }},
      {"F10 disabled",
       Qt::Key_F10,
       kNada,
       [](Tela* t) {
         t->B_SegundaVia->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       [](Tela* t) { EXPECT_FALSE(t->segunda_via); }},
      {"F11 reversal",
       Qt::Key_F11,
       kNada,
       [](Tela* t) {
         t->B_Estorno->setEnabled(true);
         return t->CheckBox2;
       },
       {QStringLiteral("MessageDlg: ") + Tela::TextoSemFormaLeituraEstorno()},
       nullptr},
      {"F11 disabled",
       Qt::Key_F11,
       kNada,
       [](Tela* t) {
         t->B_Estorno->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"Alt+F11 last reversal",
       Qt::Key_F11,
       kAlt,
       [](Tela* t) {
         t->b_EstornaUltimaEtiqueta->setEnabled(true);
         return t->CheckBox2;
       },
       {QStringLiteral("MessageDlg: Deseja estornar a última pesagem?")},
       nullptr},
      {"Alt+F11 disabled",
       Qt::Key_F11,
       kAlt,
       [](Tela* t) {
         t->b_EstornaUltimaEtiqueta->setEnabled(false);
         t->B_Estorno->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       nullptr},  // nor the F11 row
      {"F8 last label",
       Qt::Key_F8,
       kNada,
       [](Tela* t) {
         t->B_UltimaEtiqueta->setEnabled(true);
         return t->CheckBox2;
       },
       {login},
       [](Tela* t) { EXPECT_FALSE(t->ultima_etiqueta); }},
      {"F8 disabled",
       Qt::Key_F8,
       kNada,
       [](Tela* t) {
         t->B_UltimaEtiqueta->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       [](Tela* t) { EXPECT_FALSE(t->ultima_etiqueta); }},
      {"Alt+F9 lot",
       Qt::Key_F9,
       kAlt,
       [](Tela* t) {
         t->B_Lote->setEnabled(true);
         return t->CheckBox2;
       },
       {QStringLiteral("TF_ImpressaoEtiquetasMensagem: O usuário \"") + UsuarioAtual() +
        QStringLiteral("\" não possui permissão para alterar o lote!")},
       nullptr},
      {"Alt+F9 disabled",
       Qt::Key_F9,
       kAlt,
       [](Tela* t) {
         t->B_Lote->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F9 pre-label",
       Qt::Key_F9,
       kNada,
       [](Tela* t) {
         t->btnLerPreEtiqueta->show();
         t->btnLerPreEtiqueta->setEnabled(true);
         return t->CheckBox2;
       },
       {QStringLiteral("TF_LeituraPreEtiqueta")},
       nullptr},
      {"F9 pre-label not weighing",
       Qt::Key_F9,
       kNada,
       [](Tela* t) {
         t->btnLerPreEtiqueta->show();
         t->btnLerPreEtiqueta->setEnabled(true);
         t->pesagemAtiva = false;
         return t->CheckBox2;
       },
       {msg("Atenção! Pesagem não esta ativa!")},
       nullptr},
      {"F9 disabled",
       Qt::Key_F9,
       kNada,
       [](Tela* t) {
         t->btnLerPreEtiqueta->show();
         t->btnLerPreEtiqueta->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F9 hidden",
       Qt::Key_F9,
       kNada,
       [](Tela* t) {
         esconde(t->btnLerPreEtiqueta);
         t->btnLerPreEtiqueta->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       nullptr},
      {"F7 order label",
       Qt::Key_F7,
       kNada,
       [](Tela* t) {
         t->pnlEtiqueta->show();
         t->edtEtiqueta->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("edtEtiqueta")); }},
      {"F7 label edit disabled",
       Qt::Key_F7,
       kNada,
       [](Tela* t) {
         t->pnlEtiqueta->show();
         t->edtEtiqueta->setEnabled(false);
         return t->CheckBox2;
       },
       {},
       [](Tela*) { EXPECT_EQ(foco(), QStringLiteral("CheckBox2")); }},
      // Without the order-label panel no row takes F7: reprocessing is its
      // button's alone.
      {"F7 no order-label panel",
       Qt::Key_F7,
       kNada,
       [](Tela* t) {
         t->pnlEtiqueta->hide();
         t->edtEtiqueta->setEnabled(true);
         t->B_Reprocessamento->setEnabled(true);
         return t->CheckBox2;
       },
       {},
       [](Tela* t) {
         EXPECT_EQ(foco(), QStringLiteral("CheckBox2"));
         EXPECT_FALSE(t->reprocessa);
       }},
      {"F12 stop",
       Qt::Key_F12,
       kNada,
       [](Tela* t) {
         t->pnlParar->show();
         return t->CheckBox2;
       },
       {QStringLiteral("MessageDlg: ATENÇÃO! Não existe Ordem de Produção Ativa.")},
       nullptr},
      {"F12 no stop panel",
       Qt::Key_F12,
       kNada,
       [](Tela* t) {
         t->pnlParar->hide();
         return t->CheckBox2;
       },
       {},
       nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Tela* t = pronta();
    QWidget* w = c.estado(t);
    foca(t, w);
    EXPECT_EQ(tecla(c.tecla, c.mods), c.vistas);
    if (c.confere) c.confere(t);
    EXPECT_EQ(caixas(), 0);
    fimDosJobs();
    fecha();
  }
}

// F5: the slaughter lots' confirmation while its button can take the focus,
// else the box's confirmation, and nothing while that is disabled.
TEST_F(Teclas, F5ConfirmaOsLotesOuACaixa) {
  {
    SCOPED_TRACE("box");
    Tela* t = pronta();
    t->CheckBox2->setChecked(false);  // the operator confirms
    pesa(12.5);
    ASSERT_TRUE(t->BitBtn3->isEnabled());
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F5), QStringList());
    EXPECT_EQ(caixas(), 1);
    EXPECT_EQ(sink_.jobCount(), 1);
    fecha();
  }
  {
    SCOPED_TRACE("confirm disabled");
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    Tela* t = pronta();
    t->CheckBox2->setChecked(false);
    pesa(12.5);
    t->BitBtn3->setEnabled(false);
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F5), QStringList());
    EXPECT_EQ(caixas(), 0);
    fecha();
  }
  {
    SCOPED_TRACE("lots, none typed");
    Tela* t = pronta();
    comLotes(t);
    t->b_confirmaLote->setEnabled(true);
    foca(t, t->dbeNumeroLote);
    EXPECT_EQ(tecla(Qt::Key_F5),
              QStringList{msg("É necessário Informar Lote Abate e a Quantidade de Peças!")});
    EXPECT_TRUE(t->b_confirmaLote->isEnabled());
    EXPECT_EQ(caixas(), 0);
    fecha();
  }
  {
    SCOPED_TRACE("lots typed, then the box");
    Tela* t = pronta();
    t->CheckBox2->setChecked(false);
    comDuasLinhas(t);
    ASSERT_TRUE(t->b_confirmaLote->isEnabled());
    EXPECT_FALSE(t->BitBtn3->isEnabled());
    EXPECT_EQ(tecla(Qt::Key_F5), QStringList());
    EXPECT_FALSE(t->b_confirmaLote->isEnabled());
    EXPECT_EQ(t->TolvekSpinEdit1->value(), 5);
    EXPECT_TRUE(t->pesagemAtiva);
    EXPECT_EQ(foco(), QStringLiteral("BitBtn3"));
    EXPECT_EQ(caixas(), 0);  // the box waits for its weighing
    pesa(12.5);
    EXPECT_EQ(tecla(Qt::Key_F5), QStringList());
    EXPECT_EQ(caixas(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(l.id_lote_abate || '/' || l.quantidade_peca, ' ' "
                                   "ORDER BY l.id_lote_abate) FROM kovar_pcp.lote_entrada_lote_abate l")),
              QStringLiteral("81/3 82/2"));
    fecha();
  }
}

// F3: in the lot panel, between its two edits (or into the lot number),
// after the newest box's lots are proposed; without the panel, the internal
// labels, or the pieces when the product needs none.
TEST_F(Teclas, F3LotesOuEtiquetasInternas) {
  {
    SCOPED_TRACE("lot panel");
    // The product's newest box in the order carried 4 pieces of sequence 5.
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_tabela_pcp, peso) "
        "VALUES (700, 950, 410, 10);"
        "INSERT INTO kovar_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, id_lote_entrada, "
        "id_lote_abate, quantidade_peca) VALUES (70, 700, 81, 4)"));
    Tela* t = pronta();
    comLotes(t);
    foca(t, t->CheckBox2);
    // The proposed row takes the cursor into its lot number; from there F3
    // moves on to its pieces.
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("dbeQuantidadePecas"));
    EXPECT_EQ(t->dbeNumeroLote->text(), QStringLiteral("5"));
    EXPECT_EQ(t->dbeQuantidadePecas->text(), QStringLiteral("4"));
    EXPECT_EQ(t->TolvekSpinEdit1->value(), 4);
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("dbeNumeroLote"));
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("dbeQuantidadePecas"));
    EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 1);  // proposed once
    fecha();
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.lote_entrada_lote_abate; DELETE FROM kovar_pcp.lote_entrada"));
  }
  {
    SCOPED_TRACE("lot panel, nothing to propose");
    Tela* t = pronta();
    comLotes(t);
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("dbeNumeroLote"));
    fecha();
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.lote_entrada_lote_abate; DELETE FROM kovar_pcp.lote_entrada"));
  }
  {
    SCOPED_TRACE("no lot panel, no internal labels");
    Tela* t = pronta();
    ASSERT_TRUE(t->pnlLoteAbate->isHidden());
    t->TolvekSpinEdit1->setEnabled(true);
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("TolvekSpinEdit1"));
    fecha();
  }
  {
    SCOPED_TRACE("no lot panel, pieces closed");
    Tela* t = pronta();
    t->TolvekSpinEdit1->setEnabled(false);
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("CheckBox2"));
    fecha();
  }
  {
    SCOPED_TRACE("internal labels");
    exec(QStringLiteral(
        "UPDATE kovar_ven.produto SET exige_etiqueta_interna = 1 WHERE sequencial_produto = 950"));
    Tela* t = pronta();
    t->Edit2->setEnabled(true);
    t->TolvekSpinEdit1->setEnabled(true);
    foca(t, t->CheckBox2);
    EXPECT_EQ(tecla(Qt::Key_F3), QStringList{QStringLiteral("TF_ImpressaoEtiquetaConferencia")});
    // Not confirmed: no labels go with the box; back in the product.
    EXPECT_TRUE(t->etiquetaInterna.empty());
    EXPECT_EQ(foco(), QStringLiteral("Edit2"));
    fecha();
  }
}

// The arrows in the lot rows: Left and Right between the two edits, Up and
// Down through the rows; elsewhere they are the controls' own. F12 waits
// while a lot edit has the focus.
TEST_F(Teclas, SetasEF12NosLotes) {
  Tela* t = pronta();
  comDuasLinhas(t);
  t->pnlParar->show();
  foca(t, t->dbeNumeroLote);
  EXPECT_EQ(t->dbeNumeroLote->text(), QStringLiteral("6"));
  EXPECT_EQ(tecla(Qt::Key_Left), QStringList());
  EXPECT_EQ(foco(), QStringLiteral("dbeNumeroLote"));
  EXPECT_EQ(tecla(Qt::Key_Right), QStringList());
  EXPECT_EQ(foco(), QStringLiteral("dbeQuantidadePecas"));
  EXPECT_EQ(tecla(Qt::Key_Right), QStringList());
  EXPECT_EQ(foco(), QStringLiteral("dbeQuantidadePecas"));
  EXPECT_EQ(tecla(Qt::Key_Left), QStringList());
  EXPECT_EQ(foco(), QStringLiteral("dbeNumeroLote"));
  EXPECT_EQ(tecla(Qt::Key_F12), QStringList());  // not the stop
  EXPECT_EQ(tecla(Qt::Key_Up), QStringList());
  EXPECT_EQ(t->dbeNumeroLote->text(), QStringLiteral("5"));
  EXPECT_EQ(t->dbeQuantidadePecas->text(), QStringLiteral("3"));
  EXPECT_EQ(tecla(Qt::Key_Up), QStringList());  // the first row stays
  EXPECT_EQ(t->dbeNumeroLote->text(), QStringLiteral("5"));
  EXPECT_EQ(tecla(Qt::Key_Down), QStringList());
  EXPECT_EQ(t->dbeNumeroLote->text(), QStringLiteral("6"));
  EXPECT_EQ(foco(), QStringLiteral("dbeNumeroLote"));
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 2);
  // Outside the lot edits (the weighing controls wait meanwhile) the rows
  // stay where they are.
  foca(t, t->TolvekDateTimeEdit1);
  EXPECT_EQ(tecla(Qt::Key_Up), QStringList());
  EXPECT_EQ(tecla(Qt::Key_Left), QStringList());
  EXPECT_EQ(t->Q_LoteAbate->RecNo(), 2);
  EXPECT_EQ(foco(), QStringLiteral("TolvekDateTimeEdit1"));
}

}  // namespace
