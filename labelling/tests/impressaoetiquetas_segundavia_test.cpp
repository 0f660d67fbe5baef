// The label screen's second copy (F10) and reversals (F11, Alt+F11) through
// its keys, the supervisor's login, the label-number dialog, the label
// thread and a printer sink: second copies up to the limit, the supervisor's
// right, a reversal of the box with its shelf, automation and internal
// labels released in one go, the packages called in order, a failure that
// leaves the box as it was, another sector's box, the pallet question, the
// approval workflow, and the last box's refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>

#include "impressaoetiquetas_caixa_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "testsupport/errors.h"
#include "ui/guard.h"
#include "ui/messages.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Detalhe = TF_ImpressaoEtiquetasDetalhe;

const QString kSucesso = QStringLiteral("Estorno de Etiqueta realizado com sucesso!");

class SegundaViaTela : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Reasons; supervisors with and without the second-copy right; the
    // operator's reversal right by keyboard; at most two second copies; the
    // last box's reason 5 within ten minutes; a shelf slot; order 411 of the
    // offal sector; pallet layout 1. The package units write down their
    // calls (in the caller's transaction) before they run.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'ETIQUETA RASGADA');
INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao)
VALUES (5, 'PESO ERRADO'), (6, 'PRODUTO TROCADO');
INSERT INTO kovar_rh.funcionario (nome, username, permite_impressao_2_via)
VALUES ('OPERADOR', 'OPER1', 0), ('SUPERVISOR', 'SUP2VIA', 1), ('OUTRO SUPERVISOR', 'SUPSEM2VIA', 0);
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
UPDATE kovar_pcp.parametros SET quantidade_segunda_via = 2, id_motivo_estorno = 5,
       limite_tempo_estorno_etiqueta = 600;
INSERT INTO kovar_pcp.prateleira (id_prateleira) VALUES (1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (411, 'MIUDOS', 1, 21, 'A', 'M', 2, 'P'), (412, 'TENDAL', 1, 21, 'A', 'T', 3, 'P'),
       (413, 'QUARTEIO', 1, 21, 'A', 'Q', 4, 'P');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (1, 'PALLET', 1, 1, 'SELECT id_pallet PALLET FROM kovar_pcp.pallet WHERE id_pallet = :ID_PALLET',
        '^XA^FDP<<PALLET>>^FS^XZ');
CREATE TABLE public.chamadas (n serial, chamada text);
GRANT ALL ON public.chamadas TO PUBLIC;
GRANT ALL ON SEQUENCE public.chamadas_n_seq TO PUBLIC;
ALTER PROCEDURE pkg_lote_entrada.apagar_processos_fabricacao(numeric) RENAME TO apagar_processos_fabricacao_1;
ALTER PROCEDURE pkg_lote_entrada.estorna_lote_entrada(numeric, numeric, text) RENAME TO estorna_lote_entrada_1;
CREATE PROCEDURE pkg_lote_entrada.apagar_processos_fabricacao(p_id numeric) LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO public.chamadas (chamada) VALUES ('APAGAR_PROCESSOS_FABRICACAO ' || p_id);
  CALL pkg_lote_entrada.apagar_processos_fabricacao_1(p_id);
END $$;
CREATE PROCEDURE pkg_lote_entrada.estorna_lote_entrada(p_id numeric, p_motivo numeric, p_terminal text)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO public.chamadas (chamada) VALUES ('ESTORNA_LOTE_ENTRADA ' || p_id || ' ' || coalesce(p_motivo::text, '-'));
  CALL pkg_lote_entrada.estorna_lote_entrada_1(p_id, p_motivo, p_terminal);
END $$;
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA pkg_lote_entrada TO PUBLIC;
)SQL"));
    tdb().createLoginRole(QStringLiteral("SUP2VIA"), QStringLiteral("segredo"));
    tdb().createLoginRole(QStringLiteral("SUPSEM2VIA"), QStringLiteral("segredo"));
  }

  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    tdb().exec(QStringLiteral(
        "DELETE FROM public.chamadas; DELETE FROM kovar_pcp.segunda_via; DELETE FROM "
        "kovar_pcp.item_prateleira;"
        "DELETE FROM kovar_pcp.etiqueta_interna; DELETE FROM kovar_pcp.producao_automatica;"
        "DELETE FROM kovar_pcp.solicitacao_estorno_producao; DELETE FROM kovar_pcp.conta_corrente_lote;"
        "DELETE FROM kovar_pcp.pallet; UPDATE kovar.config_kovar SET utiliza_wf_producao = 0;"
        "UPDATE kovar_ven.produto SET utiliza_pre_pesagem = 0; UPDATE kovar_ven.layout_exp SET ativo = 1;"
        "UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = NULL;"
        "UPDATE kovar_pcp.parametro_usuario_estorno SET forma_leitura = 'M', tipo_permissao_estorno = 'T'"));
  }

  void TearDown() override {
    tdb().exec(QStringLiteral("DROP TRIGGER IF EXISTS falha_estorno ON kovar_pcp.lote_entrada"));
    ConfirmacaoCaixa::TearDown();
  }

  // A box of order 410 (or another) at this terminal, as its confirmation
  // leaves it.
  static void caixa(int id, double peso, int ordem = 410) {
    exec(QStringLiteral(
             "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
             "quantidade, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao, "
             "nome_terminal, producao, codigo_almoxarifado, tipo_movimento, especie_movimento, "
             "data_producao) VALUES (%1, '%2', 950, %3, 1, %4, 41, 7, 21, 'ESTACAO01', 1, 1, 61, 'PRD', "
             "LOCALTIMESTAMP(0))")
             .arg(id)
             .arg(numero(id))
             .arg(peso)
             .arg(ordem));
  }
  static QString numero(int id) { return QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0')); }

  // The screen on order 410 with the second copy and reversal buttons as the
  // login's rights leave them, the window active for the keys.
  TF_ImpressaoEtiquetas* tela() {
    TF_ImpressaoEtiquetas* t = pronta();
    t->Habilita_Desabilita_Botoes(true);
    t->B_SegundaVia->setEnabled(true);
    EXPECT_TRUE(t->B_Estorno->isEnabled());
    EXPECT_TRUE(t->b_EstornaUltimaEtiqueta->isEnabled());
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    scope_.clear();
    return t;
  }

  // Keys as the operator presses them, to the control with the focus.
  static void tecla(TF_ImpressaoEtiquetas* t, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : t, k, m);
    QApplication::processEvents();
  }

  // The label-number dialog answered: the box typed, the reason, OK; what it
  // showed is kept apart.
  void dialogo(const QString& caixa, const QString& motivo) {
    ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasDetalhe"), [this, caixa, motivo](ui::Form& f) {
      auto& d = static_cast<Detalhe&>(f);
      titulo_ = d.Caption();
      manual_ = d.TolvekRadioButton2->isChecked();
      ui::guard([&] {
        d.Edit1->setText(caixa);
        ui::runOnExit(d.Edit1);
        QLineEdit* m = d.pnlMotivoEstorno->isVisibleTo(&d) ? d.edtMotivoEstorno : d.Edit3;
        m->setText(motivo);
        ui::runOnExit(m);
        d.SpeedButton2Click(d.SpeedButton2);
      });
    });
  }

  // What the screen showed since the last look, without the login and the
  // dialog themselves.
  std::vector<ui::seam::Shown> vistas() {
    std::vector<ui::seam::Shown> r;
    for (const auto& m : scope_.shown())
      if (m.kind != u"TF_VerificaSenha" && m.kind != u"TF_ImpressaoEtiquetasDetalhe") r.push_back(m);
    scope_.clear();
    return r;
  }
  QStringList textos() {
    QStringList r;
    for (const auto& m : vistas()) r << m.text;
    return r;
  }
  bool dialogoMostrado() const {
    for (const auto& m : scope_.shown())
      if (m.kind == u"TF_ImpressaoEtiquetasDetalhe") return true;
    return false;
  }

  // F10 with the supervisor and the dialog answered; the label jobs ended.
  void f10(TF_ImpressaoEtiquetas* t, const QString& usuario, const QString& caixa) {
    RespondeSupervisor(usuario);
    dialogo(caixa, QStringLiteral("1"));
    tecla(t, Qt::Key_F10);
    fimDosJobs();
  }

  static QString chamadas() {
    return valor(
        QStringLiteral("SELECT coalesce(string_agg(chamada, ' | ' ORDER BY n), '') FROM public.chamadas"));
  }
  // The box's reversal and what points to it, "estorno/motivo/pallet shelf automation internal".
  static QString situacao(int id) {
    return valor(
        QStringLiteral(
            "SELECT concat_ws(' ', concat_ws('/', l.estorno, coalesce(l.id_motivo_estorno::text, '-'), "
            "coalesce(l.id_pallet::text, '-')), "
            "(SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada = l.id_lote_entrada), "
            "(SELECT count(*) FROM kovar_pcp.producao_automatica WHERE id_lote_entrada = l.id_lote_entrada), "
            "(SELECT count(*) FROM kovar_pcp.etiqueta_interna WHERE id_lote_entrada = l.id_lote_entrada)) "
            "FROM kovar_pcp.lote_entrada l WHERE l.id_lote_entrada = %1")
            .arg(id));
  }
  // The box on a shelf slot, with an automation row and an internal label.
  static void ligada(int id) {
    tdb().exec(
        QStringLiteral(
            "INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, "
            "id_lote_entrada) VALUES (%1, 1, %1, %1);"
            "INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_lote_entrada, "
            "mensagem_erro, id_linha_producao) SELECT %1, %1, NULL, id_linha_producao "
            "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = %1;"
            "INSERT INTO kovar_pcp.etiqueta_interna (id_etiqueta_interna, id_lote_entrada) VALUES (%1, %1)")
            .arg(id));
  }

  // The screen is back in production after an operation.
  static void restaurada(TF_ImpressaoEtiquetas* t) {
    EXPECT_FALSE(t->Estorno);
    EXPECT_TRUE(t->producao);
    EXPECT_TRUE(t->B_Estorno->isEnabled());
    EXPECT_TRUE(t->B_UltimaEtiqueta->isEnabled());
    EXPECT_FALSE(t->Edit2->isEnabled());
    EXPECT_FALSE(banco().inTransaction());
  }

  // Alt+F11 answered Yes with boxes 1 and 2 in the summary: box 2 reversed
  // with the parameters' reason, box 1 untouched, no result message.
  void estornaAUltima(TF_ImpressaoEtiquetas* t) {
    ui::seam::answerNext(ui::mrYes);
    tecla(t, Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja estornar a última pesagem?")});
    EXPECT_EQ(chamadas(), QStringLiteral("APAGAR_PROCESSOS_FABRICACAO 2 | ESTORNA_LOTE_ENTRADA 2 5"));
    EXPECT_EQ(situacao(2), QStringLiteral("1/5/- 0 0 0"));
    EXPECT_EQ(situacao(1), QStringLiteral("0/-/- 0 0 0"));
  }

  QString titulo_;
  bool manual_ = false;
};

// ---- second copy

// Copies up to the limit of 2 are printed as the box was, each with its row
// and reason; the next one is refused with the limit's text. The scale the
// copy closed is connected again and weighing armed.
TEST_F(SegundaViaTela, SegundasViasAteOLimiteEDepoisRecusa) {
  caixa(1, 12.5);
  TF_ImpressaoEtiquetas* t = tela();
  for (int copia = 1; copia <= 2; ++copia) {
    SCOPED_TRACE(copia);
    f10(t, QStringLiteral("SUP2VIA"), numero(1));
    EXPECT_TRUE(dialogoMostrado());
    EXPECT_EQ(titulo_, QStringLiteral("Segunda Via"));
    EXPECT_EQ(textos(), QStringList());
    // The sink records a job once its connection closes, after the job ended.
    EXPECT_TRUE(sink_.waitForJobs(copia));
    EXPECT_EQ(sink_.jobCount(), copia);
    EXPECT_TRUE(t->segunda_via);
    EXPECT_TRUE(t->producao);
    EXPECT_TRUE(t->ComPortBalanca->connected());
    EXPECT_TRUE(t->pesagemAtiva);
    EXPECT_FALSE(t->Edit2->isEnabled());
    EXPECT_TRUE(t->B_SegundaVia->isEnabled());
  }
  const auto jobs = sink_.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(QString::fromLatin1(jobs[1]).trimmed(),
            QStringLiteral("^XA^FD000000001^FS^FD12.500^FS^FD1^FS^XZ"));
  EXPECT_EQ(valor(QStringLiteral(
                "SELECT string_agg(concat_ws('/', id_lote_entrada, id_motivo_segunda_via, estacao), "
                "' ') FROM kovar_pcp.segunda_via")),
            QStringLiteral("1/1/ESTACAO01 1/1/ESTACAO01"));
  EXPECT_EQ(valor(QStringLiteral("SELECT segunda_via FROM kovar_pcp.lote_entrada")), QStringLiteral("1"));

  f10(t, QStringLiteral("SUP2VIA"), numero(1));
  const auto m = vistas();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(
      m[0].text,
      QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"000000001\" foi atingida. Limite: 2"));
  EXPECT_EQ(m[0].fontSize, 15);
  EXPECT_EQ(m[0].buttons, QStringList{QStringLiteral("&OK")});
  EXPECT_EQ(sink_.jobCount(), 2);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("2"));
  EXPECT_TRUE(t->ComPortBalanca->connected());
}

// At the limit a box whose second-copy mark is not set is told the limit and
// still printed.
TEST_F(SegundaViaTela, NoLimiteSemMarcaDeSegundaViaAvisaEImprime) {
  caixa(1, 12.5);
  exec(QStringLiteral("INSERT INTO kovar_pcp.segunda_via (id_lote_entrada) VALUES (1), (1)"));
  TF_ImpressaoEtiquetas* t = tela();
  f10(t, QStringLiteral("SUP2VIA"), numero(1));
  EXPECT_EQ(textos(), QStringList{TF_ImpressaoEtiquetas::TextoLimiteSegundaVia(numero(1), 2)});
  EXPECT_EQ(sink_.jobCount(), 1);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("3"));
}

// A supervisor without the right gets its text and never the dialog; a
// cancelled login does nothing; neither prints.
TEST_F(SegundaViaTela, SemDireitoOuSemLoginNaoAbreODialogo) {
  caixa(1, 12.5);
  TF_ImpressaoEtiquetas* t = tela();
  struct Caso {
    const char* usuario;
    QStringList textos;
  };
  const Caso casos[] = {
      {"SUPSEM2VIA",
       {QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as "
                       "permissões no cadastro de funcionário!")}},
      {"", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.usuario);
    RespondeSupervisor(QString::fromLatin1(c.usuario));
    tecla(t, Qt::Key_F10);
    EXPECT_FALSE(dialogoMostrado());
    EXPECT_EQ(textos(), c.textos);
    EXPECT_TRUE(t->segunda_via);
    EXPECT_TRUE(t->producao);
    EXPECT_TRUE(t->ComPortBalanca->connected());
  }
  fimDosJobs();
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
}

// F10 with the button disabled changes nothing, not even the mode.
TEST_F(SegundaViaTela, BotaoDesabilitadoNaoMudaNada) {
  TF_ImpressaoEtiquetas* t = tela();
  t->B_SegundaVia->setEnabled(false);
  t->producao = true;
  tecla(t, Qt::Key_F10);
  t->B_SegundaViaClick(t->B_SegundaVia);
  EXPECT_TRUE(scope_.shown().empty());
  EXPECT_TRUE(t->producao);
  EXPECT_FALSE(t->segunda_via);
  EXPECT_TRUE(t->pesagemAtiva);
  EXPECT_TRUE(t->ComPortBalanca->connected());
}

// A box whose label layout is inactive: the warning, nothing printed, the
// buttons back and the scale connected again.
TEST_F(SegundaViaTela, LayoutInativoAvisaENaoImprime) {
  caixa(1, 12.5);
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 0"));
  TF_ImpressaoEtiquetas* t = tela();
  ui::seam::answerNext(ui::mrOk);
  f10(t, QStringLiteral("SUP2VIA"), numero(1));
  const auto m = vistas();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(m[0].text,
            QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de Materiais, "
                           "na Aba Geral!"));
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_TRUE(t->B_SegundaVia->isEnabled());
  EXPECT_TRUE(t->ComPortBalanca->connected());
}

// ---- reversal

// F11 reverses the box: its shelf slot, automation row and internal label
// let go, the two package units called in order with the reason, the text;
// the same box again is refused before anything is called.
TEST_F(SegundaViaTela, EstornoChamaOsPacotesEmOrdemERecusaAMesmaCaixaDeNovo) {
  caixa(1, 12.5);
  caixa(2, 13.5);
  ligada(1);
  exec(QStringLiteral("UPDATE kovar_ven.produto SET utiliza_pre_pesagem = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  dialogo(numero(1), QStringLiteral("5"));
  tecla(t, Qt::Key_F11);
  EXPECT_TRUE(dialogoMostrado());
  EXPECT_EQ(titulo_, QStringLiteral("Estorno de Etiqueta"));
  EXPECT_TRUE(manual_);
  EXPECT_EQ(textos(), QStringList{kSucesso});
  EXPECT_EQ(chamadas(), QStringLiteral("APAGAR_PROCESSOS_FABRICACAO 1 | ESTORNA_LOTE_ENTRADA 1 5"));
  EXPECT_EQ(situacao(1), QStringLiteral("1/5/- 0 0 0"));
  EXPECT_EQ(situacao(2), QStringLiteral("0/-/- 0 0 0"));
  EXPECT_EQ(valor(QStringLiteral("SELECT mensagem_erro FROM kovar_pcp.producao_automatica")),
            QStringLiteral("REGISTRO ESTORNADO - < PESO ERRADO > "));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.item_prateleira")), QStringLiteral("1"));
  restaurada(t);

  dialogo(numero(1), QStringLiteral("5"));
  tecla(t, Qt::Key_F11);
  const auto m = vistas();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, QStringLiteral("A Etiqueta 000000001 já passou pelo Estorno!"));
  EXPECT_EQ(m[0].fontSize, 20);
  EXPECT_EQ(chamadas(), QStringLiteral("APAGAR_PROCESSOS_FABRICACAO 1 | ESTORNA_LOTE_ENTRADA 1 5"));
  restaurada(t);
}

// A failure inside the reversal (the reversal unit refuses the box) undoes
// every statement before it: the box keeps its shelf, automation row and
// internal label; the error reaches the operator and the screen is back.
TEST_F(SegundaViaTela, FalhaNoEstornoDeixaACaixaComoEstava) {
  caixa(1, 12.5);
  ligada(1);
  exec(QStringLiteral("UPDATE kovar_ven.produto SET utiliza_pre_pesagem = 1"));
  tdb().exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.falha_estorno() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'ORA-20002: Estoque fechado para o dia'; END $$;
CREATE TRIGGER falha_estorno BEFORE UPDATE OF estorno ON kovar_pcp.lote_entrada
  FOR EACH ROW WHEN (NEW.estorno = 1) EXECUTE FUNCTION public.falha_estorno();
)SQL"));
  TF_ImpressaoEtiquetas* t = tela();
  Errors erros;
  dialogo(numero(1), QStringLiteral("5"));
  tecla(t, Qt::Key_F11);
  ASSERT_EQ(erros.seen.size(), 1) << erros.seen.join(u'\n').toStdString();
  EXPECT_TRUE(erros.seen[0].contains(QStringLiteral("Estoque fechado para o dia")))
      << erros.seen[0].toStdString();
  EXPECT_EQ(textos(), QStringList());
  EXPECT_EQ(situacao(1), QStringLiteral("0/-/- 1 1 1"));
  EXPECT_EQ(valor(QStringLiteral("SELECT coalesce(mensagem_erro, '-') FROM kovar_pcp.producao_automatica")),
            QStringLiteral("-"));
  EXPECT_EQ(chamadas(), QString());
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.conta_corrente_lote")), QStringLiteral("0"));
  restaurada(t);
}

// A label job still waiting when a reversal starts (it shares the
// connection) runs before the reversal's statements, never inside them.
TEST_F(SegundaViaTela, EstornoEsperaAEtiquetaEmAndamento) {
  caixa(1, 12.5);
  tdb().exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.anota_segunda_via() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN INSERT INTO public.chamadas (chamada) VALUES ('SEGUNDA_VIA ' || NEW.id_lote_entrada); RETURN NEW; END $$;
CREATE TRIGGER anota_segunda_via AFTER INSERT ON kovar_pcp.segunda_via
  FOR EACH ROW EXECUTE FUNCTION public.anota_segunda_via();
)SQL"));
  TF_ImpressaoEtiquetas* t = tela();
  {
    TravaEtiquetas trava;
    RespondeSupervisor(QStringLiteral("SUP2VIA"));
    dialogo(numero(1), QStringLiteral("1"));
    tecla(t, Qt::Key_F10);  // its job waits for the lock
    EXPECT_EQ(chamadas(), QString());
    QTimer::singleShot(300, t, [&trava] { trava.solta(); });
    dialogo(numero(1), QStringLiteral("5"));
    tecla(t, Qt::Key_F11);
  }
  fimDosJobs();
  tdb().exec(QStringLiteral("DROP TRIGGER anota_segunda_via ON kovar_pcp.segunda_via"));
  EXPECT_EQ(textos(), QStringList{kSucesso});
  EXPECT_EQ(chamadas(),
            QStringLiteral("SEGUNDA_VIA 1 | APAGAR_PROCESSOS_FABRICACAO 1 | ESTORNA_LOTE_ENTRADA 1 5"));
  EXPECT_EQ(sink_.jobCount(), 1);
  restaurada(t);
}

// A box of another sector is refused with the sector that reverses it; a
// box of none of the label screen's sectors is told so.
TEST_F(SegundaViaTela, CaixaDeOutroSetor) {
  caixa(1, 12.5, 411);
  caixa(2, 12.5, 412);
  caixa(3, 12.5, 413);
  TF_ImpressaoEtiquetas* t = tela();
  const std::pair<int, QString> casos[] = {
      {1, QStringLiteral("A Etiqueta 000000001 deverá ser estornada pelo Miúdos!")},
      {2, QStringLiteral("A Etiqueta 000000002 deverá ser estornada pelo Tendal!")},
      {3, QStringLiteral("A Etiqueta 000000003 não pertence ao setor desta tela!")},
  };
  for (const auto& [id, texto] : casos) {
    SCOPED_TRACE(id);
    dialogo(numero(id), QStringLiteral("5"));
    tecla(t, Qt::Key_F11);
    const auto m = vistas();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, texto);
    EXPECT_EQ(m[0].fontSize, 20);
    EXPECT_EQ(situacao(id), QStringLiteral("0/-/- 0 0 0"));
    restaurada(t);
  }
  EXPECT_EQ(chamadas(), QString());
}

// With the approval workflow the reversal is queued and said so.
TEST_F(SegundaViaTela, FluxoDeAprovacao) {
  caixa(1, 12.5);
  exec(QStringLiteral("UPDATE kovar.config_kovar SET utiliza_wf_producao = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  dialogo(numero(1), QStringLiteral("6"));
  tecla(t, Qt::Key_F11);
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Estorno encaminhado para aprovação!")});
  EXPECT_EQ(situacao(1), QStringLiteral("0/-/- 0 0 0"));
  EXPECT_EQ(
      valor(QStringLiteral("SELECT concat_ws('/', id_lote_entrada, id_motivo_estorno_producao, situacao) "
                           "FROM kovar_pcp.solicitacao_estorno_producao")),
      QStringLiteral("1/6/P"));
  restaurada(t);
}

// A box of a finished pallet of three: the question; No leaves everything as
// it was, Yes reverses the box and prints the pallet's new label.
TEST_F(SegundaViaTela, CaixaDePalletFinalizado) {
  tdb().exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1, id_layout_etiqueta_pallet = 1, "
      "quantidade_produzida_pallet = 10, unidade_produzida_pallet = 'C' WHERE id_item_tabela_pcp = 41;"
      "INSERT INTO kovar_pcp.pallet (id_pallet, situacao, codigo_almoxarifado) VALUES (7, 'C', 1)"));
  for (int id = 1; id <= 3; ++id) caixa(id, 12.5);
  exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET id_pallet = 7"));
  TF_ImpressaoEtiquetas* t = tela();
  fimDosJobs();
  sink_.clear();
  const QString pergunta = QStringLiteral(
      "Atenção! Essa etiqueta pertence ao Pallet 7 já finalizado, caso confirme a operação uma nova Etiqueta "
      "de "
      "Pallet será impressa!");
  dialogo(numero(2), QStringLiteral("5"));
  ui::seam::answerNext(ui::mrNo);
  tecla(t, Qt::Key_F11);
  EXPECT_EQ(textos(), QStringList{pergunta});
  EXPECT_EQ(situacao(2), QStringLiteral("0/-/7 0 0 0"));
  EXPECT_EQ(chamadas(), QString());
  restaurada(t);

  dialogo(numero(2), QStringLiteral("5"));
  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F11);
  EXPECT_EQ(textos(), (QStringList{pergunta, kSucesso}));
  fimDosJobs();
  EXPECT_EQ(situacao(2), QStringLiteral("1/5/- 0 0 0"));
  // The pallet's label reaches the printer after the jobs ended: served
  // meanwhile, as the screen would be.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sink_.jobCount() >= 1; }, 30000)) << sink_.jobCount();
  ASSERT_EQ(sink_.jobCount(), 1);
  EXPECT_EQ(QString::fromLatin1(sink_.jobs()[0]).trimmed(), QStringLiteral("^XA^FDP7^FS^XZ"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_pallet = 7")),
            QStringLiteral("2"));
}

// Without a reading form for reversals the user is told where to set it;
// neither reversal opens anything.
TEST_F(SegundaViaTela, SemFormaDeLeituraDeEstorno) {
  caixa(1, 12.5);
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_usuario_estorno SET forma_leitura = NULL"));
  TF_ImpressaoEtiquetas* t = tela();
  tecla(t, Qt::Key_F11);
  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  const auto m = vistas();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].caption, QStringLiteral("Atenção"));
  EXPECT_EQ(m[0].text, TF_ImpressaoEtiquetas::TextoSemFormaLeituraEstorno());
  EXPECT_EQ(m[1].text, QStringLiteral("Deseja estornar a última pesagem?"));
  EXPECT_EQ(m[2].text, TF_ImpressaoEtiquetas::TextoSemFormaLeituraEstorno());
  EXPECT_FALSE(t->Estorno);
  EXPECT_EQ(chamadas(), QString());
}

// ---- the station's last box

// Alt+F11 reverses the newest box of the summary with the parameters'
// reason, after the question; no result message.
TEST_F(SegundaViaTela, UltimaEtiquetaEstornaACaixaMaisNova) {
  caixa(1, 12.5);
  caixa(2, 13.5);
  ligada(2);
  TF_ImpressaoEtiquetas* t = tela();
  t->BuscaResumoProducao(QString(), 410);
  ASSERT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), numero(2));
  exec(QStringLiteral("DELETE FROM kovar_pcp.producao_automatica"));
  estornaAUltima(t);
  restaurada(t);
}

// With a right other than "T" only the station's last box is reversed:
// F11 stays off, Alt+F11 reverses the newest box of the list (the server
// told which station asks).
TEST_F(SegundaViaTela, OutroDireitoEstornaSoAUltimaCaixaDaEstacao) {
  caixa(1, 12.5);
  caixa(2, 13.5);
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_usuario_estorno SET tipo_permissao_estorno = 'U'"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->Habilita_Desabilita_Botoes(true);
  EXPECT_FALSE(t->B_Estorno->isEnabled());
  ASSERT_TRUE(t->b_EstornaUltimaEtiqueta->isEnabled());
  QApplication::setActiveWindow(t);
  QApplication::processEvents();
  scope_.clear();
  t->BuscaResumoProducao(QString(), 410);
  ASSERT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), numero(2));
  tecla(t, Qt::Key_F11);
  EXPECT_EQ(chamadas(), QString());

  estornaAUltima(t);
  EXPECT_EQ(
      valor(QStringLiteral("SELECT usuario_estorno FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 2")),
      QStringLiteral("OPER1"));
}

// The last box's refusals: No to the question, an empty summary, a box of a
// pre-label; nothing is reversed.
TEST_F(SegundaViaTela, UltimaEtiquetaRecusas) {
  caixa(1, 12.5);
  TF_ImpressaoEtiquetas* t = tela();
  t->Q_Resumo->Close();
  ui::seam::answerNext(ui::mrNo);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja estornar a última pesagem?")});
  EXPECT_FALSE(t->Estorno);

  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  auto m = vistas();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].caption, QStringLiteral("Atenção"));
  EXPECT_EQ(m[1].text,
            QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho "
                           "ou esta O.P! "));
  restaurada(t);

  ligada(1);
  t->BuscaResumoProducao(QString(), 410);
  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  m = vistas();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].kind, QStringLiteral("TF_MensagemPadrao"));
  EXPECT_EQ(m[1].text,
            QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. "
                           "Utilize o botão \"Estorno\" !"));
  EXPECT_EQ(m[1].fontSize, 15);
  EXPECT_EQ(situacao(1), QStringLiteral("0/-/- 1 1 1"));
  EXPECT_EQ(chamadas(), QString());
  restaurada(t);
}

// A last box the dialog's look-up refuses (one tied to an order lot, one of
// a closed order, one older than the time limit) is told why and never
// reversed.
TEST_F(SegundaViaTela, UltimaEtiquetaQueOLookupRecusaNaoEEstornada) {
  struct Caso {
    const char* antes;
    const char* depois;
    QString texto;
  };
  const Caso casos[] = {
      {"UPDATE kovar_pcp.lote_entrada SET id_item_pedido_lote = 77 WHERE id_lote_entrada = 1",
       "UPDATE kovar_pcp.lote_entrada SET id_item_pedido_lote = NULL", Detalhe::TextoInexistente()},
      {"UPDATE kovar_pcp.tabela_pcp SET situacao = 'E' WHERE id_tabela_pcp = 410",
       "UPDATE kovar_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 410",
       QStringLiteral("A Ordem de Produção 410 já foi encerrada.")},
      {"UPDATE kovar_pcp.lote_entrada SET data_etiqueta = LOCALTIMESTAMP(0) - interval '1 hour'",
       "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = LOCALTIMESTAMP(0)",
       QStringLiteral(
           "ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\nA mesma ultrapassou o "
           "limite de 600 segundos parametrizados. Data Produção Etiqueta: ")},
  };
  caixa(1, 12.5);
  TF_ImpressaoEtiquetas* t = tela();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antes);
    tdb().exec(QString::fromLatin1(c.antes));
    t->BuscaResumoProducao(QString(), 410);
    ui::seam::answerNext(ui::mrYes);
    tecla(t, Qt::Key_F11, Qt::AltModifier);
    tdb().exec(QString::fromLatin1(c.depois));
    const auto m = vistas();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m[1].text.startsWith(c.texto)) << m[1].text.toStdString();
    EXPECT_EQ(situacao(1), QStringLiteral("0/-/- 0 0 0"));
    EXPECT_EQ(chamadas(), QString());
    restaurada(t);
  }
}

// ---- small handlers

TEST_F(SegundaViaTela, RotulosDasDatasEBotaoDoPallet) {
  TF_ImpressaoEtiquetas* t = tela();
  struct Caso {
    QLabel* rotulo;
    QCheckBox* caixa;
  };
  for (const Caso& c : {Caso{t->lblDataImpressao, t->Checkbox_Data}, Caso{t->lblFixar, t->cbDataFixa}}) {
    SCOPED_TRACE(c.rotulo->objectName().toStdString());
    c.caixa->setVisible(true);
    c.rotulo->setVisible(true);
    c.caixa->setEnabled(true);
    const bool antes = c.caixa->isChecked();
    QTest::mouseClick(c.rotulo, Qt::LeftButton);
    EXPECT_NE(c.caixa->isChecked(), antes);
    c.caixa->setEnabled(false);
    QTest::mouseClick(c.rotulo, Qt::LeftButton);
    EXPECT_NE(c.caixa->isChecked(), antes);
    // A box the screen hides is not the operator's either.
    c.caixa->setEnabled(true);
    c.caixa->setVisible(false);
    QTest::mouseClick(c.rotulo, Qt::LeftButton);
    EXPECT_NE(c.caixa->isChecked(), antes);
    c.caixa->setVisible(true);
  }
  // Shown or not is the bar's action of the button (a narrow bar moves it
  // into its overflow menu).
  const auto botaoPallet = [t] {
    for (QAction* a : t->ToolBar1->actions())
      if (t->ToolBar1->widgetForAction(a) == t->btnEtqPallet) return a->isVisible();
    return false;
  };
  EXPECT_FALSE(botaoPallet());
  exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1, id_layout_etiqueta_pallet = 1 "
      "WHERE id_item_tabela_pcp = 41"));
  t->Q_OrdemProducao->Close();
  t->Q_OrdemProducao->Open();
  EXPECT_TRUE(botaoPallet());
  t->Q_OrdemProducao->Close();
  EXPECT_FALSE(botaoPallet());
}

}  // namespace
