// The label screen's line and process change: the parameters, sector,
// rights, scales and order candidates of the new line read again, and the
// screen back to a fresh production start.
#include <gtest/gtest.h>

#include "frame/u_kovar.h"
#include "impressaoetiquetas_tela.h"

// Lets a failed comparison print the quoted text of a QString. It must stay in the global
// namespace, where QString lives: GoogleTest finds it by argument-dependent lookup, which would
// not look inside the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class TrocaDeLinha : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (2, 'EMPRESA 2', '1234');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 2);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, possui_etapas_producao)
VALUES (22, 'E EMBUTIDOS', 1, '01', 'E', 1, 0), (23, 'F DESOSSA DOIS', 2, '02', 'D', 1, 0),
       (24, 'G POR PROCESSOS', 1, '01', 'D', 1, 1);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario)
VALUES (22, 'OPER1'), (23, 'OPER1'), (24, 'OPER1');
INSERT INTO kovar_pcp.processo (id_processo, descricao) VALUES (1, 'EMBALAGEM'), (2, 'PALETIZACAO');
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo,
                                               sequencia, pesagem_entrada, pesagem_saida)
VALUES (1, 24, 1, 1, 'M', 'M'), (2, 24, 2, 2, 'M', 'M');
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, producao) VALUES (2, 2, 61);
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, tipo_leitor,
                                         terminal_sem_porta_serial)
VALUES (2, 2, 'ESTACAO01', 'GENERICA', 'N', 0);
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno)
VALUES (1, 'OPER1', 'U');
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    // A station with a serial port (no reader): the scale list is built.
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, tipo_leitor = 'N' "
        "WHERE id_parametro_balanca = 1;"
        "DELETE FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca = 2"));
  }

  // Counts the order candidates, which are the rows under key 9 of the clause table; candidata
  // adds one under the same key.
  static int candidatas() {
    return valor(QStringLiteral("SELECT COUNT(*) FROM kovar.clausula_in WHERE chave = 9")).toInt();
  }
  static void candidata(int ordem) { InsereClausulaIn(9, rtl::Variant(double(ordem))); }

  // The operator chooses the line in the screen's combo.
  void trocaPara(TF_ImpressaoEtiquetas* t, int linha) {
    // Setting the key only selects the row; the screen reacts when the close-up handler is called
    // below. A failed assertion leaves this helper but not the calling test, and mostradas_ then
    // still holds the earlier messages.
    ASSERT_TRUE(t->DBLookupComboBox2->setKeyValue(rtl::Variant(double(linha))));
    ui::seam::Scope scope;
    ui::Application::instance().runGuarded([t] { t->DBLookupComboBox2CloseUp(); });
    mostradas_ = scope.shown();
  }

  // A production in progress on the screen.
  static void emProducao(TF_ImpressaoEtiquetas* t) {
    // Each value here differs from the one reiniciada expects, so a field the screen forgets to
    // reset makes that check fail. A field added to one of the two helpers belongs in the other as
    // well.
    t->Operacao = QStringLiteral("RE");
    t->reimpressao = t->producao = t->Estorno = true;
    t->layout_padrao = false;
    t->replicar = 1;
    t->idioma = 3;
    t->numero_caixa = QStringLiteral("00001234");
    t->pesagemAtiva = t->ler_peso = t->verifica_tara = true;
    t->Edit2->setEnabled(true);
    t->Edit2->setText(QStringLiteral("12345"));
    t->Label5->setText(QStringLiteral("PICANHA"));
    t->Label22->setText(QStringLiteral("33"));
  }
  static void reiniciada(TF_ImpressaoEtiquetas* t) {
    EXPECT_EQ(t->Operacao, QStringLiteral("PR"));
    // reprocessa and reclassifica are checked although emProducao does not set them: a fresh start
    // has every mode flag off.
    EXPECT_FALSE(t->reimpressao || t->producao || t->Estorno || t->reprocessa || t->reclassifica);
    EXPECT_TRUE(t->layout_padrao);
    EXPECT_EQ(t->replicar, 0);
    EXPECT_DOUBLE_EQ(t->idioma, 0);
    EXPECT_TRUE(t->numero_caixa.isEmpty());
    EXPECT_FALSE(t->pesagemAtiva || t->ler_peso || t->verifica_tara);
    EXPECT_TRUE(t->Edit2->text().isEmpty());
    EXPECT_FALSE(t->Edit2->isEnabled());
    EXPECT_TRUE(t->Label5->text().isEmpty());
    EXPECT_TRUE(t->Label22->text().isEmpty());
    EXPECT_FALSE(t->edtEtiqueta->isEnabled());
  }
};

TEST_F(TrocaDeLinha, MesmaEmpresaMantemAsPortas) {
  TF_ImpressaoEtiquetas* t = abre();
  ASSERT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  ASSERT_EQ(t->FListaDeBalanca.size(), 1u);
  // Kept only to compare addresses: the same object after the change means the list was not built
  // again.
  const QObject* porta = t->FListaDeBalanca[0];
  emProducao(t);
  trocaPara(t, 22);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  ASSERT_EQ(t->FListaDeBalanca.size(), 1u);
  EXPECT_EQ(t->FListaDeBalanca[0], porta);
  EXPECT_EQ(t->cmbBalanca->KeyValue().toInt(), 1);
  reiniciada(t);
  EXPECT_EQ(login_->v_origem, QStringLiteral("E"));
}

TEST_F(TrocaDeLinha, OutraEmpresaRecarregaAsBalancas) {
  TF_ImpressaoEtiquetas* t = abre();
  ASSERT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  const QObject* porta = t->FListaDeBalanca.at(0);
  // The other company has no scale at this station.
  trocaPara(t, 23);
  // The count matters as much as the text: the missing scales are reported once, not once per step
  // of the reload.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, TF_ImpressaoEtiquetas::TextoSemBalancas());
  EXPECT_FALSE(t->B_Producao->isEnabled());
  EXPECT_TRUE(t->FListaDeBalanca.empty());
  EXPECT_EQ(t->EmpresaDasBalancas(), 2);
  EXPECT_EQ(t->vEmpresaEtiqueta, QStringLiteral("02"));

  // Back to the first company: its scale, a list of its own.
  trocaPara(t, 21);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_TRUE(t->B_Producao->isEnabled());
  EXPECT_EQ(t->cmbBalanca->KeyValue().toInt(), 1);
  ASSERT_EQ(t->FListaDeBalanca.size(), 1u);
  // Going to company 2 emptied the list, so company 1 gets a new port object on return. The old
  // pointer is compared but never dereferenced.
  EXPECT_NE(t->FListaDeBalanca[0], porta);

  // With a scale for the other company: it is chosen, without a warning.
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,"
      " padrao, descricao_balanca, comunicacao) VALUES (5, 2, 1, 1, 'BALANCA DOIS', 'S')"));
  trocaPara(t, 23);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  // The combo's key is the id of the scale item, 5, not the id_balanca 1 it refers to.
  EXPECT_EQ(t->cmbBalanca->KeyValue().toInt(), 5);
  EXPECT_TRUE(t->B_Producao->isEnabled());
}

TEST_F(TrocaDeLinha, LinhaDeEmbutidosRenomeiaAProducaoEADesossaMantem) {
  TF_ImpressaoEtiquetas* t = abre();
  trocaPara(t, 22);
  EXPECT_EQ(t->B_Producao->text(), QStringLiteral("F1-Embutidos"));
  EXPECT_EQ(t->Label15->text(), QStringLiteral("Embutidos"));
  EXPECT_EQ(t->Origem, QStringLiteral("E"));
  trocaPara(t, 21);
  EXPECT_EQ(t->B_Producao->text(), QStringLiteral("F1-Embutidos"));
  EXPECT_EQ(t->Label15->text(), QStringLiteral("Desossa"));
  EXPECT_EQ(t->Origem, QStringLiteral("P"));
}

TEST_F(TrocaDeLinha, DireitoUMantemSoOEstornoDaUltima) {
  TF_ImpressaoEtiquetas* t = abre();
  // Enabled by hand first, so that finding it disabled afterwards can only come from the change of
  // line.
  t->B_Estorno->setEnabled(true);
  trocaPara(t, 22);
  EXPECT_FALSE(t->B_Estorno->isEnabled());
  EXPECT_TRUE(t->b_EstornaUltimaEtiqueta->isEnabled());
}

// The same line keeps the candidates; another line, by its id, drops them.
TEST_F(TrocaDeLinha, AMesmaLinhaNaoEsqueceAsOrdens) {
  TF_ImpressaoEtiquetas* t = abre();
  // Must come before the candidate is added: until a line is remembered, the next choice of 21
  // would not count as the same line.
  trocaPara(t, 21);  // remembers the line
  candidata(210);
  t->cmbPrioridadeOP->setEnabled(true);
  emProducao(t);
  trocaPara(t, 21);
  // Choosing the same line again still resets the production state, but candidate 210 and the
  // priority combo stay.
  EXPECT_EQ(candidatas(), 1);
  EXPECT_TRUE(t->cmbPrioridadeOP->isEnabled());
  reiniciada(t);
  // Another line with the same description is still another line.
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET descricao = 'D DESOSSA' WHERE id_linha_producao = 22"));
  // The combo's rows were read before the update, so the query is reopened to bring in the new
  // description.
  login_->Q_Linha->Close();
  login_->Q_Linha->Open();
  trocaPara(t, 22);
  // Put back before the checks, because the line row is shared with the other tests of the suite.
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET descricao = 'E EMBUTIDOS' WHERE id_linha_producao = 22"));
  EXPECT_EQ(candidatas(), 0);
  EXPECT_FALSE(t->cmbPrioridadeOP->isEnabled());
}

TEST_F(TrocaDeLinha, TrocaDeProcessoReiniciaOProdutoEAsOrdens) {
  TF_ImpressaoEtiquetas* t = abre();
  trocaPara(t, 24);
  EXPECT_FALSE(t->pnlProcesso->isHidden());
  candidata(210);
  candidata(211);
  t->cmbPrioridadeOP->setEnabled(true);
  emProducao(t);
  // Disabled on purpose, so the check below shows that the process change enables it again.
  t->B_Producao->setEnabled(false);
  ASSERT_TRUE(t->cmbProcessoDetalhe->setKeyValue(rtl::Variant(2.0)));
  t->cmbProcessoDetalheCloseUp();
  reiniciada(t);
  EXPECT_EQ(candidatas(), 0);
  EXPECT_FALSE(t->cmbPrioridadeOP->isEnabled());
  EXPECT_TRUE(t->B_Producao->isEnabled());
  EXPECT_FALSE(t->Q_DetalhesProduto->Active());
  EXPECT_EQ(login_->Q_Processo->FieldByName(QStringLiteral("ID_PROCESSO")).AsInteger(), 2);
}

TEST_F(TrocaDeLinha, EntrarNosCombosEsvaziaOProduto) {
  TF_ImpressaoEtiquetas* t = abre();
  t->Edit2->setText(QStringLiteral("12345"));
  t->DBLookupComboBox2Enter();
  EXPECT_TRUE(t->Edit2->text().isEmpty());
  // Filled again because the first combo has just emptied it; otherwise the second check would
  // pass without the handler doing anything.
  t->Edit2->setText(QStringLiteral("12345"));
  t->cmbProcessoDetalheEnter();
  EXPECT_TRUE(t->Edit2->text().isEmpty());
}

}  // namespace
