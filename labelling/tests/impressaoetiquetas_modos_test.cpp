// The label screen's modes: F8 reprints the terminal's last box as its second
// copy (after the supervisor's login and right), refuses without the right,
// tells when there is no box or its layout is inactive; the reprint question
// lacks its confirm button without the operator's right; the piece range of
// the piece-count check.
#include <gtest/gtest.h>

#include <QComboBox>

#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_verificasenha.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ModosTela : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // Layout 70 prints the box's number and weight as recorded; layout 71
    // is inactive. Order 410 makes 3001 (layout 70) and 3002 (layout 71).
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametro_balanca SET resolucao_impressora_zebra = '1' WHERE id_parametro_balanca = 1;
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (70, 'CAIXA', 1, 1,
        'SELECT numero_caixa CAIXA, to_char(peso, ''FM990.000'') PESO FROM kovar_pcp.lote_entrada '
        'WHERE numero_caixa = :NUMERO_CAIXA',
        '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^XZ'),
       (71, 'ANTIGO', 0, 1, 'SELECT 1 X', '^XA^XZ');
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (600, 'PICANHA', 70), (601, 'ACEM', 71);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               dias_validade, imprimir_etiqueta_producao)
VALUES (950, 3001, 'PICANHA CX', 600, 10, 30, 1), (951, 3002, 'ACEM CX', 601, 10, 30, 1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (410, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida,
                                       qtd_minima_pecas, qtd_maxima_pecas)
VALUES (41, 410, 950, 'A', 1000, 1, 'P', 2, 5), (42, 410, 951, 'A', 1000, 2, 'P', 2, 5);
INSERT INTO kovar_rh.funcionario (nome, username, permite_reimpressao_etiquetas)
VALUES ('OPERADOR', 'OPER1', 0), ('SUPERVISOR', 'SUPREIMP', 1), ('OUTRO SUPERVISOR', 'SUPSEMREIMP', 0);
)SQL"));
    tdb().createLoginRole(QStringLiteral("SUPREIMP"), QStringLiteral("segredo"));
    tdb().createLoginRole(QStringLiteral("SUPSEMREIMP"), QStringLiteral("segredo"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.segunda_via; DELETE FROM kovar_pcp.lote_entrada;"
                              "UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = 0 "
                              "WHERE username = 'OPER1'"));
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + u'\n');
  }

  void TearDown() override {
    TGeraEtiquetaTesteira::AguardarTodos();
    ImpressaoEtiquetasTela::TearDown();
  }

  // The screen on order 410 with product 3001, the login's printer port.
  TF_ImpressaoEtiquetas* pronta() {
    TF_ImpressaoEtiquetas* t = abre();
    producaoNaOrdem410(t);
    t->Edit2->setText(QStringLiteral("3001"));
    produto3001NaOrdem410(t);
    t->B_UltimaEtiqueta->setEnabled(true);
    return t;
  }

  static void caixa(int id, const QString& numero, int sequencial, double peso) {
    exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
                        "id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, nome_terminal, producao) "
                        "VALUES (%1, '%2', %3, %4, 410, 41, 21, 'ESTACAO01', 1)")
             .arg(id)
             .arg(numero)
             .arg(sequencial)
             .arg(peso));
  }

  // F8 with the supervisor's login answered (no user: cancelled).
  void f8(TF_ImpressaoEtiquetas* t, const QString& usuario) {
    ui::seam::Scope scope;
    RespondeSupervisor(usuario);
    t->B_UltimaEtiquetaClick(t->B_UltimaEtiqueta);
    TGeraEtiquetaTesteira::AguardarTodos();
    mostradas_.clear();
    for (const auto& m : scope.shown())
      if (m.kind != u"TF_VerificaSenha") mostradas_.push_back(m);
  }

  printersink::PrinterSink sink_;
};

TEST_F(ModosTela, UltimaEtiquetaSemCaixaAvisaEtiquetaInexistente) {
  TF_ImpressaoEtiquetas* t = pronta();
  t->B_Producao->setEnabled(false);
  f8(t, QStringLiteral("SUPREIMP"));
  ASSERT_EQ(textos(), QStringList{QStringLiteral("Etiqueta Inexistente!")});
  EXPECT_EQ(mostradas_[0].buttons, QStringList{QStringLiteral("&OK")});
  EXPECT_TRUE(t->B_Producao->isEnabled());
  EXPECT_TRUE(t->ultima_etiqueta);
  EXPECT_EQ(sink_.jobCount(), 0);
}

TEST_F(ModosTela, UltimaEtiquetaSemDireitoOuSemLoginNaoImprime) {
  caixa(1, QStringLiteral("000000001"), 950, 12);
  TF_ImpressaoEtiquetas* t = pronta();
  f8(t, QStringLiteral("SUPSEMREIMP"));
  ASSERT_EQ(textos(),
            QStringList{QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                       "cadastro de Funcionários, aba \"Produção\"!")});
  EXPECT_EQ(mostradas_[0].fontSize, 24);
  EXPECT_FALSE(t->ultima_etiqueta);
  // Nobody logs in: nothing more. The login offered the operator's name.
  QString oferecido;
  {
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("TF_VerificaSenha"), [&](ui::Form& f) {
      oferecido = static_cast<TF_VerificaSenha&>(f).Usuario->text();
      f.setModalResult(ui::mrCancel);
    });
    t->B_UltimaEtiquetaClick(t->B_UltimaEtiqueta);
    EXPECT_EQ(scope.shown().size(), 1u);
  }
  EXPECT_EQ(oferecido, UsuarioAtual());
  EXPECT_FALSE(t->ultima_etiqueta);
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
}

// The last box of the terminal (not an older one) reprinted as first printed
// and marked as its second copy, by its id.
TEST_F(ModosTela, UltimaEtiquetaReimprimeAUltimaCaixaComoSegundaVia) {
  caixa(1, QStringLiteral("000000001"), 950, 11);
  caixa(2, QStringLiteral("000000002"), 950, 12.5);
  TF_ImpressaoEtiquetas* t = pronta();
  f8(t, QStringLiteral("SUPREIMP"));
  EXPECT_EQ(textos(), QStringList());
  ASSERT_TRUE(sink_.waitForJobs(1));
  const std::vector<QByteArray> impressas = sink_.jobs();
  ASSERT_EQ(impressas.size(), 1u);
  EXPECT_EQ(QString::fromLatin1(impressas[0]).trimmed(), QStringLiteral("^XA^FD000000002^FS^FD12.500^FS^XZ"));
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(concat_ws('/', id_lote_entrada, segunda_via), ' ' "
                                 "ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("1/0 2/1"));
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(concat_ws('/', id_lote_entrada, estacao), ' ') "
                                 "FROM kovar_pcp.segunda_via")),
            QStringLiteral("2/ESTACAO01"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada")), QStringLiteral("2"));
  EXPECT_TRUE(t->ultima_etiqueta);
  EXPECT_FALSE(t->Edit2->isEnabled());
}

TEST_F(ModosTela, UltimaEtiquetaDeLayoutInativoAvisa) {
  caixa(1, QStringLiteral("000000001"), 951, 12);
  TF_ImpressaoEtiquetas* t = pronta();
  f8(t, QStringLiteral("SUPREIMP"));
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Layout (71) encontra-se Inativo! Alterar o layout do Produto "
                                                 "Origem para prosseguir com a copia!")});
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));  // a warning dialog, not the screen's message
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_EQ(valor(QStringLiteral("SELECT segunda_via FROM kovar_pcp.lote_entrada")), QStringLiteral("0"));
}

// The reprint question offers its confirm button only to an operator with
// the reprint right; confirmed, the screen is in reprint.
TEST_F(ModosTela, ReimpressaoPerguntaSemConfirmarSemDireito) {
  TF_ImpressaoEtiquetas* t = pronta();
  {
    ui::seam::Scope scope;
    t->B_ReimpressaoClick(nullptr);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?"));
    EXPECT_FALSE(scope.shown()[0].buttons.contains(QStringLiteral("&Sim")));
    EXPECT_FALSE(t->reimpressao);
  }
  exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = 1 WHERE username = 'OPER1'"));
  {
    ui::seam::Scope scope;
    ui::seam::answerNext(QStringLiteral("SpeedButton2"));
    t->B_ReimpressaoClick(nullptr);
    // The lot look-up of the new mode follows (no reprint lot here).
    ASSERT_GE(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?"));
    EXPECT_TRUE(scope.shown()[0].buttons.contains(QStringLiteral("&Sim")));
    EXPECT_TRUE(t->reimpressao);
    EXPECT_EQ(t->Operacao, QStringLiteral("RE"));
  }
}

// Pieces within the item's range (2 to 5) or 0 pass; outside it the message
// when the lot validates piece counts, and nothing without that validation.
TEST_F(ModosTela, FaixaDePecas) {
  TF_ImpressaoEtiquetas* t = pronta();
  const QString fora = QStringLiteral(
      "A quantidade de peças informada está fora do intervalo configurado em Programação de Produção - Detalhes "
      "Programação de Produção - Aba - Produtos a Produzir (2 a 5) !");
  struct Caso {
    int pecas;
    double valida;
    bool passa;
  };
  const Caso casos[] = {{0, 1, true}, {2, 1, true}, {5, 1, true}, {1, 1, false},
                        {6, 1, false}, {1, 0, true}, {6, 0, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.pecas << " valida " << c.valida);
    t->valida_qtde_peca = c.valida;
    t->TolvekSpinEdit1->setValue(c.pecas);
    t->pesagemAtiva = false;
    ui::seam::Scope scope;
    EXPECT_EQ(t->TolvekSpinEdit1Exit(), c.passa);
    QStringList vistas;
    for (const auto& m : scope.shown()) vistas << m.text;
    EXPECT_EQ(vistas, c.passa ? QStringList() : QStringList{fora});
    EXPECT_EQ(t->pesagemAtiva, c.passa);
  }
}

}  // namespace
