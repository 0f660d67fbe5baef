// The lot change at the label screen for an operator whose right asks for a
// password (SOLICITA_SENHA_ALTERA_LOTE = 1): Alt+F9 shows the release login;
// a user with the lot right opens the lot dialog and the next box carries the
// lot chosen; a user without it, or who is no employee, is refused by name;
// a wrong password or a cancel changes nothing and says nothing.
#include <gtest/gtest.h>

#include "impressaoetiquetas_lote.h"
#include "impressaoetiquetas_operador.h"
#include "labelling/u_impressaoetiquetasalteralote.h"
#include "labelling/u_loginliberacaopesagemdesossa.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class LoteComSenha : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    LoteDoOperador(tdb(), 9, 12, QStringLiteral("LOTE DOZE"), QStringLiteral("PR"));
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21;
INSERT INTO kovar_rh.funcionario (nome, username, permite_alterar_lote_imp_eqta, solicita_senha_altera_lote)
VALUES ('OPERADOR', 'OPER1', 1, 1), ('SUPERVISOR', 'SUPLOTE', 1, 0), ('OUTRO', 'SUPSEMLOTE', 0, 0);
)SQL"));
    for (const char* u : {"SUPLOTE", "SUPSEMLOTE", "SUPNADA"})
      tdb().createLoginRole(QString::fromLatin1(u), QStringLiteral("segredo"));
  }

  // The release login answered as the user types it: the name over the
  // one offered, the password, Enter (no name: Esc).
  static void libera(const QString& usuario, const QString& senha) {
    ui::seam::answerForm(QStringLiteral("TF_LoginLiberacaoPesagemDesossa"), [usuario, senha](ui::Form& f) {
      auto& l = static_cast<TF_LoginLiberacaoPesagemDesossa&>(f);
      if (usuario.isEmpty()) {
        QTest::keyClick(&l, Qt::Key_Escape);
        return;
      }
      l.Edit1->selectAll();
      QTest::keyClicks(l.Edit1, usuario);
      QTest::keyClicks(l.Edit2, senha);
      QTest::keyClick(l.Edit2, Qt::Key_Return);
    });
  }

  // The lot dialog: lot 12 typed, then OK.
  static void escolheLote() {
    ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"), [](ui::Form& f) {
      auto& d = static_cast<TF_ImpressaoEtiquetasAlteraLote&>(f);
      d.Edit1->selectAll();
      QTest::keyClicks(d.Edit1, QStringLiteral("12"));
      d.SpeedButton2->click();
    });
  }

  // What the key showed, "kind: text" (the forms without a text by kind).
  QStringList vistas() {
    QStringList r;
    for (const auto& s : scope_.shown())
      r << s.kind + (s.text.isEmpty() ? QString() : QStringLiteral(": ") + s.text);
    scope_.clear();
    return r;
  }
};

TEST_F(LoteComSenha, AltF9PedeALiberacaoDeQuemPodeAlterarOLote) {
  const QString login = QStringLiteral("TF_LoginLiberacaoPesagemDesossa");
  const QString dialogo = QStringLiteral("TF_ImpressaoEtiquetasAlteraLote");
  const auto recusa = [](const char* u) {
    return QStringLiteral("TF_ImpressaoEtiquetasMensagem: O usuário \"") + QLatin1String(u) +
           QStringLiteral("\" não possui permissão para alterar o lote!");
  };
  struct Caso {
    const char* nome;
    QString usuario, senha;
    QStringList vistas;
    const char* lote;      // shown afterwards
    const char* botao;     // B_Lote's caption afterwards
    int parametroDaCaixa;  // the next box's lot
  };
  const Caso casos[] = {
      {"released by a user with the right",
       QStringLiteral("SUPLOTE"),
       QStringLiteral("segredo"),
       {login, dialogo},
       "12",
       "<F9>&Voltar Lote",
       9},
      {"released by a user without it",
       QStringLiteral("SUPSEMLOTE"),
       QStringLiteral("segredo"),
       {login, recusa("SUPSEMLOTE")},
       "10",
       "<Alt+F9>&Lote",
       7},
      {"released by a user who is no employee",
       QStringLiteral("SUPNADA"),
       QStringLiteral("segredo"),
       {login, recusa("SUPNADA")},
       "10",
       "<Alt+F9>&Lote",
       7},
      {"a wrong password",
       QStringLiteral("SUPLOTE"),
       QStringLiteral("errada"),
       {login},
       "10",
       "<Alt+F9>&Lote",
       7},
      {"cancelled", QString(), QString(), {login}, "10", "<Alt+F9>&Lote", 7},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    Tela* t = inicia();
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    pecas(1);
    ASSERT_EQ(t->Label22->text(), QStringLiteral("10"));
    ASSERT_TRUE(t->B_Lote->isEnabled());
    vistas();
    libera(c.usuario, c.senha);
    if (c.vistas.contains(dialogo)) escolheLote();
    tecla(Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(vistas(), c.vistas);
    EXPECT_EQ(t->Label22->text(), QString::fromLatin1(c.lote));
    EXPECT_EQ(t->B_Lote->text(), QString::fromUtf8(c.botao));
    EXPECT_TRUE(t->pesagemAtiva);
    // The next box, with the lot in force.
    t->Nova_Pesagem = true;
    pesa(12.5);
    ASSERT_TRUE(t->BitBtn3->isEnabled());
    EXPECT_EQ(confirma(), QStringList());
    EXPECT_EQ(valor(QStringLiteral("SELECT id_parametro_lote FROM kovar_pcp.lote_entrada")),
              QString::number(c.parametroDaCaixa));
    fimDosJobs();
    fecha();
  }
}

}  // namespace
