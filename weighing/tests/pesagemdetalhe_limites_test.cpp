// The weighing screens' bounds as the operator meets them: the last label
// printed again (Ctrl+F3) at its time limit to the second, on a database
// clock held for the age's read only; the chamber's check-weighing gate on a
// typed carcass label; and the quartering screen's product entry opened
// again when the product chosen for a label is no raw material of the
// classified carcass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "db/database.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TQ = TF_QuarteioDetalhe;
using TG = TF_PesagemGancheiraDetalhe;
using TC = TF_PesagemGancheiraDetalheCorteMenor;

// A key where the operator is: the window's focused control.
void tecla(QWidget* janela, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* alvo = janela->focusWidget() ? janela->focusWidget() : janela;
  QTest::keyClick(alvo, Qt::Key(key), m);
}

QStringList textosDe(const std::vector<ui::seam::Shown>& mostradas) {
  QStringList r;
  for (const auto& m : mostradas) r << m.text;
  return r;
}

class UltimaEtiquetaNoLimite : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, imprime_etiqueta_quarteio)
VALUES (900, 12345, 'TRASEIRO CCO', 1);
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno)
VALUES (1, 'OPER1', 'T');
-- The database clock as the operator's statements read it: held on
-- teste.agora for the next teste.vezes reads, the time of day after them
-- (the label job that follows reads the clock as it goes).
CREATE SCHEMA teste_relogio;
GRANT USAGE ON SCHEMA teste_relogio TO "KOVAR_USER";
CREATE FUNCTION teste_relogio.clock_timestamp() RETURNS timestamptz LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  n integer := coalesce(nullif(current_setting('teste.vezes', true), '')::integer, 0);
BEGIN
  IF n > 0 THEN
    PERFORM set_config('teste.vezes', (n - 1)::text, false);
    RETURN current_setting('teste.agora')::timestamptz;
  END IF;
  RETURN pg_catalog.clock_timestamp();
END $$;
GRANT EXECUTE ON FUNCTION teste_relogio.clock_timestamp() TO "KOVAR_USER";
)SQL"));
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
    exec(QStringLiteral("SET search_path = teste_relogio, pg_catalog, \"$user\", public, oracle"));
  }

  void TearDown() override {
    aguardaEtiquetas();
    exec(QStringLiteral("RESET search_path"));
    exec(QStringLiteral("SELECT set_config('teste.vezes', '', false)"));
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = NULL"));
    PesagemDetalheTela::TearDown();
  }

  // A box of the order labelled by OPER1 and weighed today on the line.
  static void caixa(int op, int linha, const char* origem) {
    tdb().exec(
        QStringLiteral(
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "tara_total, quantidade, id_tabela_pcp, id_idioma, data_producao, producao, usuario_criacao) "
            "VALUES (1, '000001', 900, 20.5, 1.5, 1, %1, 3, current_date, 1, 'OPER1');"
            "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, "
            "usuario_criacao, peso, tara, sequencial_produto, codigo_almoxarifado, data_movimentacao) "
            "VALUES (11, 1, '%3', %2, 'OPER1', 20.5, 1.5, 900, 1, clock_timestamp()::timestamp(0))")
            .arg(op)
            .arg(linha)
            .arg(QString::fromLatin1(origem)));
  }

  // Ctrl+F3 with the label `idade` seconds old by the clock the look-up
  // reads; what it showed and the labels printed.
  std::vector<QByteArray> ultimaEtiqueta(TF_PesagemDetalhe* t, int idade) {
    // The session's clock now, to the second, and as the box's column holds it.
    const QStringList agora =
        valor(
            QStringLiteral("SELECT a::text || '|' || a::timestamp(0)::text FROM (SELECT date_trunc('second', "
                           "pg_catalog.clock_timestamp()) a) x"))
            .split(u'|');
    EXPECT_EQ(agora.size(), 2);
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = '%1'::timestamp(0) - "
                              "interval '%2 seconds'")
                   .arg(agora.value(1))
                   .arg(idade));
    exec(
        QStringLiteral("SELECT set_config('teste.agora', '%1', false), set_config('teste.vezes', '1', false)")
            .arg(agora.value(0)));
    {
      ui::seam::Scope scope;
      // With the cursor already in the product, the product's own F3 opens
      // the product search as well: the operator cancels it.
      ui::seam::answerForm(QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("B_Cancela"));
      tecla(t, Qt::Key_F3, Qt::ControlModifier);
      mostradas_.clear();
      for (const auto& m : scope.shown())
        if (m.name != QLatin1String("F_PesquisaGlobal5")) mostradas_.push_back(m);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT current_setting('teste.vezes')")), QStringLiteral("0"))
        << "the age read on the held clock";
    const auto vistas = mostradas_;
    auto jobs = impressas(sink_, 0);
    for (const auto& m : mostradas_) ADD_FAILURE() << "the label job showed " << m.text.toStdString();
    mostradas_ = vistas;
    return jobs;
  }

  printersink::PrinterSink sink_;
};

// At the limit the last label prints again as it was; one second more it is
// refused with the limit and the label's date, and nothing prints.
TEST_F(UltimaEtiquetaNoLimite, TheLastLabelsTimeLimitToTheSecond) {
  struct Caso {
    const char* tela;
    int limite;  // 0: none set (5 seconds)
  };
  const Caso casos[] = {{"Q", 0}, {"G", 30}, {"C", 12}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tela);
    const QString nome = QString::fromLatin1(c.tela);
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = %1")
                   .arg(c.limite ? QString::number(c.limite) : QStringLiteral("NULL")));
    const int limite = c.limite ? c.limite : 5;
    TF_PesagemDetalhe* t = nullptr;
    if (nome == QLatin1String("Q")) {
      caixa(100, 10, "Q");
      t = abre<TQ>(F_QuarteioDetalhe);
    } else if (nome == QLatin1String("G")) {
      caixa(100, 10, "G");
      t = abre<TG>(F_PesagemGancheiraDetalhe);
    } else {
      caixa(210, 21, "C");
      t = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
    }
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    if (t->edtManualID) t->edtManualID->clear();
    QApplication::setActiveWindow(t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(t));

    auto jobs = ultimaEtiqueta(t, limite + 1);
    const QString data = valor(
        QStringLiteral("SELECT to_char(data_etiqueta, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.lote_entrada"));
    ASSERT_EQ(mostradas_.size(), 1u) << textosDe(mostradas_).join(u'|').toStdString();
    EXPECT_EQ(
        mostradas_[0].text,
        QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma "
                       "ultrapassou o limite de %1 segundos parametrizados. Data Produção Etiqueta: %2!")
            .arg(limite)
            .arg(data));
    EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(jobs.empty());

    jobs = ultimaEtiqueta(t, limite);
    EXPECT_TRUE(mostradas_.empty()) << textosDe(mostradas_).join(u'|').toStdString();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].contains("^FD000001^FS")) << jobs[0].toStdString();
    // A plain print: not a second copy.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT segunda_via FROM kovar_pcp.lote_entrada")), QStringLiteral("0"));

    fechaTelas();
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio; DELETE FROM kovar_pcp.lote_entrada;"));
  }
}

// The carcass rows of the label tests: record 123 (sequence 15) of a
// chamber opening with 127 and 128, of a species with two products of its
// piece in the order (none proposed); record 130 of a classified carcass
// of a species with one (proposed).
class LeituraNaTela : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 1, tara_carretilha = NULL, tara_gancheira = NULL,
                                utiliza_bloq_mot_desclas_quart = NULL;
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (10, 'MEIA CARCACA'), (20, 'TRASEIRO');
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (1, 'QUARTOS', 'QB', '1');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 10), (1, 20);
INSERT INTO kovar_pcp.grupo (id_grupo, descricao, id_familia, codigo_grupo)
VALUES (1, 'TRASEIROS', 1, 'G1'), (2, 'ESPECIAIS', 1, 'G2'), (3, 'OUTROS', 1, 'G3');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_grupo, codigo_material, tipo_peca,
                               sexo, peso_bruto)
VALUES (1, 100, 'MEIA CARCACA BOI', NULL, 10, NULL, 'M', 130),
       (3, 301, 'TRASEIRO BOI', 1, 20, '1', 'M', 60),
       (4, 302, 'TRASEIRO ESPECIAL', 2, 20, '1', 'F', 60),
       (5, 303, 'PA BOI', 1, 20, '2', 'M', 20),
       (6, 201, 'CARCACA ESPECIAL', NULL, 10, NULL, 'F', 130);
INSERT INTO kovar_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (3, 6);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)
VALUES (1, 100, 3), (2, 100, 4), (3, 100, 5);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (1, 100, 1);
INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo)
VALUES (7, 'BOI', 1, 'M'), (8, 'VACA', 1, 'F');
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado) VALUES (3, 7), (4, 7), (5, 7), (4, 8);
INSERT INTO kovar_pec.linha_abate (id_linha_abate, descricao) VALUES (1, 'TRILHO 1');
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2, sequencial_produto_carcaca_1)
VALUES (901, 120, 119, NULL), (902, 125, 124, 6);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, id_especie, id_lote_abate, sequencia_abate,
                                      id_carcaca_pesagem, id_linha_abate, codigo_empresa, sexo)
VALUES (123, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 15, 901, 1, 1, 'M'),
       (127, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 19, 901, 1, 1, 'M'),
       (128, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 21, 901, 1, 1, 'M'),
       (129, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 23, 901, 1, 1, 'M'),
       (130, date_trunc('day', LOCALTIMESTAMP(0)), 8, 41, 3, 902, 1, 1, 'F');
-- The chamber opening of 123: 127 side 1 and 128 side 2 to be check-weighed,
-- 129 not; 123 itself already released.
INSERT INTO kovar_pec.historico_abertura_camara_item (id_historico_abertura_camara, id_registro_abate, banda,
                                                      conferir_pesagem)
VALUES (50, 123, 1, 1), (50, 127, 1, 1), (50, 128, 2, 1), (50, 129, 1, 0);
INSERT INTO kovar_pec.carcaca_pesagem_conferencia (id_carcaca_pesagem_conferencia, id_carcaca_pesagem,
                                                   id_registro_abate, banda, peso_conferencia, situacao)
VALUES (1, 901, 123, NULL, 118, 'L');
)SQL"));
  }

  void TearDown() override {
    fechaTelas();
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET bloqueia_quarteio_pesagem_conf = NULL"));
    FrameDbSuite::TearDown();
  }

  void preparaEntrada(TF_EntradaPesagem* e) override {
    e->codigo_familia = QStringLiteral("QB");
    e->descricao_familia = QStringLiteral("QUARTOS");
  }

  // The screen with the weighing open (F1) and the window active.
  template <class T, class Global>
  T* aberta(Global*& global) {
    T* t = cria<T>(global);
    QApplication::setActiveWindow(t);
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    tecla(t, Qt::Key_F1);
    EXPECT_EQ(t->btnAbrirPesagem->text(), TF_PesagemDetalhe::CaptionEncerrar());
    return t;
  }

  // The label typed into the label entry (the station's keyboard reader)
  // and Enter; what it showed is kept in mostradas_.
  void digitaEtiqueta(TF_PesagemDetalhe* t, const QString& etiqueta) {
    // The screen is the active window again once a message has gone.
    QApplication::setActiveWindow(t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(t));
    t->edtManualID->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), t->edtManualID);
    ASSERT_TRUE(t->chkManual->isChecked()) << "typed mode at a keyboard reader";
    ui::seam::Scope scope;
    // Over whatever the entry still shows.
    QTest::keyClick(t->edtManualID, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(t->edtManualID, etiqueta);
    QTest::keyClick(t->edtManualID, Qt::Key_Return);
    QApplication::processEvents();
    mostradas_ = scope.shown();
  }

  static QString camaraNaoLiberada(const char* sequencias) {
    return QStringLiteral("\rAs carcaças de sequência (") + QString::fromLatin1(sequencias) +
           QStringLiteral(
               "), não estão liberadas na pesagem de conferência! Não permitido o quarteio das carcaças "
               "dessa câmara!Verifique!");
  }
};

// Gate 2: the label is refused while a carcass of its chamber opening that
// must be check-weighed has no released check weighing for its side (one
// without a side counts for the label's side only); the quartering screen
// clears the label and locks the product entry.
TEST_F(LeituraNaTela, TheChamberGateHoldsTheLabelUntilEveryCarcassIsReleased) {
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET bloqueia_quarteio_pesagem_conf = 2"));
  struct Caso {
    const char* tela;
    const char* etiqueta;
  };
  const Caso casos[] = {{"Q", "R000000000012311"}, {"G", "R000000000012312"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tela);
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pec.carcaca_pesagem_conferencia WHERE id_registro_abate <> 123"));
    const bool gancheira = c.tela[0] == 'G';
    TF_PesagemDetalhe* t = gancheira ? static_cast<TF_PesagemDetalhe*>(aberta<TG>(F_PesagemGancheiraDetalhe))
                                     : aberta<TQ>(F_QuarteioDetalhe);
    const QString etiqueta = QString::fromLatin1(c.etiqueta);

    // Nothing released but 123: 127 and 128.
    digitaEtiqueta(t, etiqueta);
    ASSERT_EQ(textosDe(mostradas_), QStringList{camaraNaoLiberada("19,21")});
    EXPECT_EQ(mostradas_[0].fontSize, 18);
    // The hook-rack screen leaves the label shown.
    EXPECT_EQ(t->edtManualID->text(), gancheira ? etiqueta : QString());
    if (!gancheira) {
      EXPECT_TRUE(t->edtProduto->isReadOnly());
      EXPECT_FALSE(t->btnProduto->isEnabled());
    }

    // 127 released on its side, 128 only without a side: 128 still holds it.
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_pec.carcaca_pesagem_conferencia (id_carcaca_pesagem_conferencia, "
        "id_carcaca_pesagem, "
        "id_registro_abate, banda, peso_conferencia, situacao) VALUES (2, 901, 127, 1, 118, 'L'), "
        "(3, 901, 128, NULL, 118, 'L'), (4, 901, 128, 2, 118, 'B')"));
    digitaEtiqueta(t, etiqueta);
    ASSERT_EQ(textosDe(mostradas_), QStringList{camaraNaoLiberada("21")});

    // 128 released on side 2: the label is taken.
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_pec.carcaca_pesagem_conferencia (id_carcaca_pesagem_conferencia, "
        "id_carcaca_pesagem, "
        "id_registro_abate, banda, peso_conferencia, situacao) VALUES (5, 901, 128, 2, 118, 'L')"));
    digitaEtiqueta(t, etiqueta);
    EXPECT_TRUE(mostradas_.empty()) << textosDe(mostradas_).join(u'|').toStdString();
    EXPECT_EQ(t->edtManualID->text(), etiqueta);
    EXPECT_TRUE(t->btnProduto->isEnabled());
    EXPECT_FALSE(t->edtProduto->isReadOnly());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio")), QStringLiteral("0"));
    fechaTelas();
  }
}

// The label of a classified carcass whose species has one product in the
// order: that product is proposed, and refused as no raw material of the
// carcass's product in the family; the product entry is open again, empty,
// with the cursor in it, for the operator to choose another.
TEST_F(LeituraNaTela, TheRefusedProposedProductLeavesTheProductEntryOpen) {
  TQ* q = aberta<TQ>(F_QuarteioDetalhe);
  ASSERT_TRUE(q->edtProduto->isReadOnly()) << "no label yet";
  ASSERT_FALSE(q->btnProduto->isEnabled());
  digitaEtiqueta(q, QStringLiteral("R000000000013011"));
  ASSERT_EQ(
      textosDe(mostradas_),
      QStringList{QStringLiteral("\rAtenção!O Produto 201 - CARCACA ESPECIAL não esta parametrizado como "
                                 "matéria-prima da família  QB - QUARTOS da carcaça lida")});
  EXPECT_EQ(mostradas_[0].fontSize, 18);
  EXPECT_EQ(q->edtManualID->text(), QStringLiteral("R000000000013011")) << "the label stays";
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  EXPECT_TRUE(q->txtProduto->text().isEmpty());
  EXPECT_FALSE(q->edtProduto->isReadOnly());
  EXPECT_EQ(q->edtProduto->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_TRUE(q->btnProduto->isEnabled());
  EXPECT_EQ(q->focusWidget(), q->edtProduto) << "the cursor in the product";
  EXPECT_FALSE(q->Pesando);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio")), QStringLiteral("0"));
}

}  // namespace
