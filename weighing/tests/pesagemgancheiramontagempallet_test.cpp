// The pallet assembly of hook pieces against the database: the pallet label,
// the hook labels into the list and their refusals, the chamber and address
// checks, and the confirmation's package calls in one transaction, committed
// or rolled back whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "pesagemdetalhe_semente.h"
#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "testsupport/errors.h"
#include "testsupport/esperavista.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationsession.h"
#include "ui/application.h"
#include "ui/inputbox.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "ui/testclock.h"
#include "weighing/u_consultapallet.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_PesagemGancheiraMontagemPallet;

class MontagemPallet : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(pesagemteste::kSqlTelas);
    // Hook labels of 10 characters: "R", the box number (7) and the factory
    // code (2). Pallet 700 stands at address 6 and is moved; 800 holds box
    // 0000103; 701 is for the failing box.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 10, 'GARRAO'), (2, 8, 'CURTA');
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia,
                                                    coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 1, 'NUMERO_CAIXA', 2, 7), (2, 1, 2, 'CODIGO_FABRICA', 9, 2), (3, 2, 1, 'NUMERO_CAIXA', 2, 9);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'GARRAO TRASEIRO');
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'EMPRESA 2');
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (2, 'ALMOX 2', 2);
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, unico, alocado)
VALUES (6, 'A-06 ANTIGO', 1, 1, 1, 1, 1), (7, 'A-07 OCUPADO', 1, 1, 1, 1, 1), (8, 'B-08 COLETIVO', 1, 1, 1, 0, 1),
       (9, 'C-09 OUTRA', 2, 1, 1, 1, 0), (10, 'D-10 INATIVO', 1, 1, 0, 1, 0);
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, id_endereco_almoxarifado,
                              codigo_almoxarifado)
VALUES (700, LOCALTIMESTAMP(0), 'OPER1', 'C', 'N', 6, 1), (701, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL, 1),
       (800, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL, 1);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    expedido, cancelado, estorno, codigo_almoxarifado)
VALUES (101, '0000101', 900, 10.5, 1, NULL, 0, 0, 0, 1), (102, '0000102', 900, 11.5, 2, NULL, 0, 0, 0, 1),
       (103, '0000103', 900, 9.0, 1, 800, 0, 0, 0, 1), (104, '0000104', 900, 9.0, 1, NULL, 1, 0, 0, 1),
       (105, '0000105', 900, 9.0, 1, NULL, 0, 1, 0, 1), (106, '0000106', 900, 9.0, 1, NULL, 0, 0, 1, 1),
       (107, '0000107', 900, 8.0, 1, NULL, 0, 0, 0, 1), (109, '000010901', 900, 7.0, 1, NULL, 0, 0, 0, 1);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, id_lote_entrada)
VALUES (1, 1, 900, LOCALTIMESTAMP(0), 10.5, 0, 10, 'G', 700, 101);
-- Hook rack 810 as the hook screen leaves it: box 0000131 weighed onto it
-- (its weighing row names the rack). Box 0000132 weighed onto rack 811 and
-- taken off it by the ERP: the box names no pallet, its weighing the rack.
-- Pallet 702 is empty.
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, destino,
                              codigo_almoxarifado)
VALUES (702, LOCALTIMESTAMP(0), 'OPER1', 'I', 'N', NULL, 1), (810, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 'PRD', 1),
       (811, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 'PRD', 1);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    expedido, cancelado, estorno, codigo_almoxarifado)
VALUES (131, '0000131', 900, 118.5, 1, 810, 0, 0, 0, 1), (132, '0000132', 900, 117.0, 1, NULL, 0, 0, 0, 1);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, id_lote_entrada)
VALUES (2, 1, 900, LOCALTIMESTAMP(0), 118.5, 3.2, 10, 'G', 810, 131),
       (3, 1, 900, LOCALTIMESTAMP(0), 117.0, 3.2, 10, 'G', 811, 132);
-- What the confirmation writes, in the order it writes it.
CREATE TABLE kovar_pcp.teste_escritas (n serial, escrita text);
GRANT INSERT, SELECT ON kovar_pcp.teste_escritas TO "KOVAR_USER";
GRANT USAGE ON SEQUENCE kovar_pcp.teste_escritas_n_seq TO "KOVAR_USER";
CREATE FUNCTION kovar_pcp.teste_anota() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  n jsonb := to_jsonb(NEW);
  o jsonb := to_jsonb(OLD);
BEGIN
  IF TG_TABLE_NAME = 'pallet' AND n->'id_endereco_almoxarifado' IS DISTINCT FROM o->'id_endereco_almoxarifado' THEN
    INSERT INTO kovar_pcp.teste_escritas (escrita)
    VALUES ('aloca ' || (n->>'id_pallet') || ' em ' || (n->>'id_endereco_almoxarifado'));
  ELSIF TG_TABLE_NAME = 'endereco_almoxarifado' AND n->'alocado' IS DISTINCT FROM o->'alocado' THEN
    INSERT INTO kovar_pcp.teste_escritas (escrita)
    VALUES ('endereco ' || (n->>'id_endereco_almoxarifado') || ' alocado ' || (n->>'alocado'));
  ELSIF TG_TABLE_NAME = 'quarteio' THEN
    INSERT INTO kovar_pcp.teste_escritas (escrita) VALUES ('quarteio ' || (n->>'id_quarteio'));
  ELSIF TG_TABLE_NAME = 'lote_entrada' AND n->'id_pallet' IS DISTINCT FROM o->'id_pallet' THEN
    INSERT INTO kovar_pcp.teste_escritas (escrita)
    VALUES ('caixa ' || (n->>'numero_caixa') || ' no ' || (n->>'id_pallet'));
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER teste_anota AFTER UPDATE ON kovar_pcp.pallet FOR EACH ROW EXECUTE FUNCTION kovar_pcp.teste_anota();
CREATE TRIGGER teste_anota AFTER UPDATE ON kovar_mat.endereco_almoxarifado FOR EACH ROW
  EXECUTE FUNCTION kovar_pcp.teste_anota();
CREATE TRIGGER teste_anota AFTER UPDATE ON kovar_pcp.quarteio FOR EACH ROW EXECUTE FUNCTION kovar_pcp.teste_anota();
CREATE TRIGGER teste_anota AFTER UPDATE ON kovar_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION kovar_pcp.teste_anota();
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.teste_escritas"));
    abreTela();
  }

  // The screen opened afresh (it reads the company's parameters as it opens).
  void abreTela() {
    delete tela_;
    auto* t = new Tela(nullptr);
    F_PesagemGancheiraMontagemPallet = t;
    tela_ = t;
    t->FormCreate();
    ui::seam::Scope scope;
    t->show();
    QApplication::processEvents();
    for (const auto& m : scope.shown()) ADD_FAILURE() << "shown at start: " << m.text.toStdString();
  }

  void TearDown() override {
    delete tela_;
    F_PesagemGancheiraMontagemPallet = nullptr;
    EXPECT_FALSE(banco().inTransaction());
    FrameDbSuite::TearDown();
  }

  // Types texto into an edit and leaves it; what it showed.
  QStringList digita(QLineEdit* e, const QString& texto) {
    e->setFocus();
    e->setText(texto);
    ui::seam::Scope scope;
    ui::runOnExit(e);
    mostradas_ = scope.shown();
    QStringList r;
    for (const auto& m : mostradas_) r << m.text;
    return r;
  }

  QStringList palete(const QString& etiqueta) { return digita(tela_->edtPallet, etiqueta); }
  QStringList garrao(const QString& codigo) { return digita(tela_->EdtCodBar, codigo); }

  // The boxes of the list, as the grid shows them.
  QStringList lista() const {
    QStringList r;
    ui::ClientDataSet& ds = *tela_->Q_EnderecamentoPallet;
    for (int i = 0; i < ds.RecordCount(); ++i)
      r << ds.valueAt(i, ds.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString();
    return r;
  }

  void camaraEEndereco(double camara, double endereco) {
    digita(tela_->nEdtCamara, QString::number(camara));
    tela_->nEdtEndereco->setValue(endereco);
    digita(tela_->nEdtEndereco, QString::number(endereco));
  }

  // F5 answered Yes; what it showed and the errors that reached the
  // library's handler.
  QStringList f5(QStringList* erros = nullptr) {
    Errors e;
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
    QTest::keyClick(tela_, Qt::Key_F5);
    mostradas_ = scope.shown();
    if (erros) {
      *erros = e.seen;
    } else {
      for (const QString& s : e.seen) ADD_FAILURE() << s.toStdString();
    }
    QStringList r;
    for (const auto& m : mostradas_) r << m.text;
    return r;
  }

  // As another connection sees it (committed).
  static QString outra(const QString& sql) {
    auto c = tdb().connect(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    db::Database b(QStringLiteral("Outra"));
    b.setHandle(c.get());
    db::Query q(b);
    q.setSQL(sql);
    q.Open();
    const QString r = q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
    q.Close();
    b.setHandle(nullptr);
    return r;
  }

  static QStringList escritas() {
    return outra(QStringLiteral("SELECT coalesce(string_agg(escrita, '|' ORDER BY n), '') FROM kovar_pcp.teste_escritas"))
        .split(u'|', Qt::SkipEmptyParts);
  }

  // Types codigo into the input box when it is up, for the seam's answer
  // to confirm (looks again on each pass of the event loop, tentativas
  // times at most).
  static void digitaQuandoAberta(const QString& codigo, int tentativas) {
    QTimer::singleShot(0, [codigo, tentativas] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* f = qobject_cast<ui::InputForm*>(w);
        if (!f || !f->isVisible()) continue;
        f->Edit()->setText(codigo);
        return;
      }
      if (tentativas > 1) digitaQuandoAberta(codigo, tentativas - 1);
    });
  }

  QPointer<Tela> tela_;
  std::vector<ui::seam::Shown> mostradas_;
  QTemporaryDir pasta_;
  EnvGuard cliente_{"ClientName", QByteArray("ESTACAO01")};
  EnvGuard estacao_{"KOVAR_STATION_DIR", pasta_.path().toUtf8()};
};

TEST_F(MontagemPallet, ThePalletIsAllocatedAndItsBoxesAddedInOneTransaction) {
  Tela* t = tela_;
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Montagem Pallet Gancheira"));
  EXPECT_TRUE(t->pnlCamara->isVisibleTo(t));
  EXPECT_FALSE(t->EdtCodBar->isReadOnly()) << "a keyboard reader types into the edit";
  EXPECT_TRUE(palete(QStringLiteral("p700")).isEmpty());
  EXPECT_EQ(t->v_id_pallet, 700);
  EXPECT_TRUE(garrao(QStringLiteral("R000010101")).isEmpty());
  EXPECT_TRUE(garrao(QStringLiteral("R000010201")).isEmpty());
  EXPECT_EQ(lista(), (QStringList{QStringLiteral("0000101"), QStringLiteral("0000102")}));
  ui::ClientDataSet& ds = *t->Q_EnderecamentoPallet;
  EXPECT_EQ(ds.valueAt(0, ds.fieldIndex(QStringLiteral("TIPO"))).toString(), QStringLiteral("Normal"));
  EXPECT_EQ(ds.valueAt(1, ds.fieldIndex(QStringLiteral("PRODUTO"))).toString(), QStringLiteral("GARRAO TRASEIRO"));
  EXPECT_EQ(ds.valueAt(1, ds.fieldIndex(QStringLiteral("QUANTIDADE"))).toString(), QStringLiteral("2"));

  // The same box again, and a box of another pallet: refused, the list as it was.
  EXPECT_EQ(garrao(QStringLiteral("R000010101")), QStringList{Tela::TextoJaLida()});
  EXPECT_EQ(garrao(QStringLiteral("R000010301")), QStringList{Tela::TextoOutroPallet(QStringLiteral("800"))});
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
  EXPECT_EQ(mostradas_[0].buttons, QStringList{QStringLiteral("&OK")});
  EXPECT_EQ(lista().size(), 2);

  // Chamber 1 offers its first free or shared address; address 5 chosen.
  digita(t->nEdtCamara, QStringLiteral("1"));
  EXPECT_EQ(t->lblCamara->text(), QStringLiteral("PRODUCAO"));
  EXPECT_EQ(t->nEdtEndereco->Value(), 8) << "B-08 COLETIVO, the first by description";
  EXPECT_EQ(t->lblEndereco->text(), QStringLiteral("B-08 COLETIVO"));
  t->nEdtEndereco->setValue(5);
  digita(t->nEdtEndereco, QStringLiteral("5"));
  EXPECT_EQ(t->lblEndereco->text(), QStringLiteral("PISO PRODUCAO"));

  const QStringList mostrado = f5();
  ASSERT_EQ(mostrado, (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"), Tela::TextoConcluido()}));
  EXPECT_EQ(mostradas_[1].caption, QStringLiteral(".:: Informação ::."));
  // In the package's order: the allocation, the old address freed, the
  // pieces' rack, every box.
  EXPECT_EQ(escritas(), (QStringList{QStringLiteral("aloca 700 em 5"), QStringLiteral("endereco 5 alocado 1"),
                                     QStringLiteral("endereco 6 alocado 0"), QStringLiteral("quarteio 1"),
                                     QStringLiteral("caixa 0000101 no 700"), QStringLiteral("caixa 0000102 no 700")}));
  EXPECT_EQ(outra(QStringLiteral("SELECT id_endereco_almoxarifado || '/' || id_camara FROM kovar_pcp.pallet "
                                 "WHERE id_pallet = 700")),
            QStringLiteral("5/1"));
  EXPECT_FALSE(banco().inTransaction());
  EXPECT_TRUE(lista().isEmpty());
  EXPECT_TRUE(t->edtPallet->text().isEmpty());

  // The assembled pallet takes no further box: a hook label needs a new
  // pallet label, and the same pallet label is refused.
  EXPECT_EQ(t->v_id_pallet, 0);
  EXPECT_EQ(garrao(QStringLiteral("R000010701")), QStringList{Tela::TextoSemPalletGarrao()});
  EXPECT_EQ(palete(QStringLiteral("P700")),
            QStringList{QStringLiteral("Operação não permitida! Etiqueta 700 já está montada!")});
  EXPECT_EQ(t->v_id_pallet, 0);
  EXPECT_TRUE(t->edtPallet->text().isEmpty());
  EXPECT_TRUE(lista().isEmpty());
}

// A hook piece's box still on the rack it was weighed onto has a pallet:
// the assembly refuses it as a box of a pallet already assembled. Once the
// ERP has taken the piece off its rack, it goes onto the pallet, and its
// weighing keeps the rack.
TEST_F(MontagemPallet, AHookPieceOnItsRackIsRefusedAndOneOffItGoesOntoThePallet) {
  EXPECT_TRUE(palete(QStringLiteral("P702")).isEmpty());
  EXPECT_EQ(garrao(QStringLiteral("R000013101")), QStringList{Tela::TextoOutroPallet(QStringLiteral("810"))});
  EXPECT_TRUE(lista().isEmpty());
  EXPECT_TRUE(garrao(QStringLiteral("R000013201")).isEmpty());
  EXPECT_EQ(lista(), QStringList{QStringLiteral("0000132")});
  camaraEEndereco(1, 8);
  EXPECT_EQ(f5(),
            (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"), Tela::TextoConcluido()}));
  EXPECT_EQ(escritas(),
            (QStringList{QStringLiteral("aloca 702 em 8"), QStringLiteral("caixa 0000132 no 702")}));
  EXPECT_EQ(outra(QStringLiteral("SELECT l.id_pallet || '/' || q.id_pallet FROM kovar_pcp.lote_entrada l "
                                 "JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = l.id_lote_entrada "
                                 "WHERE l.id_lote_entrada = 131")),
            QStringLiteral("810/810"));
  EXPECT_EQ(outra(QStringLiteral("SELECT l.id_pallet || '/' || q.id_pallet FROM kovar_pcp.lote_entrada l "
                                 "JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = l.id_lote_entrada "
                                 "WHERE l.id_lote_entrada = 132")),
            QStringLiteral("702/811"));
  EXPECT_TRUE(lista().isEmpty());
}

TEST_F(MontagemPallet, AFailingBoxRollsTheWholeAssemblyBack) {
  Tela* t = tela_;
  palete(QStringLiteral("P701"));
  garrao(QStringLiteral("R000010701"));
  // Reversed: the screen takes it, the package refuses it.
  garrao(QStringLiteral("R000010601"));
  ASSERT_EQ(lista(), (QStringList{QStringLiteral("0000107"), QStringLiteral("0000106")}));
  camaraEEndereco(1, 8);
  QStringList erros;
  f5(&erros);
  ASSERT_EQ(erros.size(), 1);
  EXPECT_TRUE(erros[0].endsWith(QStringLiteral("\r\r\rOperação cancelada!")) ||
              erros[0].endsWith(QStringLiteral("\r\rOperação cancelada!")))
      << erros[0].toStdString();
  EXPECT_TRUE(erros[0].contains(QStringLiteral("\rProblemas na inserção da Etiqueta.\rProcesso Cancelado!")))
      << erros[0].toStdString();
  EXPECT_TRUE(erros[0].contains(QStringLiteral("0000106"))) << "the package's message";
  // Nothing of it stays: not the allocation, not the box added before.
  EXPECT_TRUE(escritas().isEmpty());
  EXPECT_EQ(outra(QStringLiteral("SELECT coalesce(id_endereco_almoxarifado::text, '-') FROM kovar_pcp.pallet "
                                 "WHERE id_pallet = 701")),
            QStringLiteral("-"));
  EXPECT_EQ(valor(QStringLiteral("SELECT coalesce(id_pallet::text, '-') FROM kovar_pcp.lote_entrada "
                                 "WHERE id_lote_entrada = 107")),
            QStringLiteral("-"));
  EXPECT_FALSE(banco().inTransaction());
  // The list keeps its rows, the pallet stays accepted.
  EXPECT_EQ(lista().size(), 2);
  EXPECT_EQ(t->v_id_pallet, 701);
}

TEST_F(MontagemPallet, PalletLabelsRefused) {
  struct Caso {
    const char* etiqueta;
    const char* texto;
  };
  const Caso casos[] = {
      {"X12", "Etiqueta fora do Padrão de Pallet!\rA 1° posição deve ser \"P\" e foi lido \"X\""},
      {"P12A", "Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"12A\" deve ser numérico!"},
      {"P999", "Pallet \"999\" não encontrado!"},
      {"P800", "Operação não permitida! Etiqueta 800 já está montada!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.etiqueta);
    palete(QStringLiteral("P701"));
    ASSERT_EQ(tela_->v_id_pallet, 701);
    EXPECT_EQ(palete(QString::fromLatin1(c.etiqueta)), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(tela_->v_id_pallet, 0) << "no pallet accepted";
    EXPECT_TRUE(tela_->edtPallet->text().isEmpty());
  }
  // A typed E label is a pallet label; a read one is a hook label.
  EXPECT_TRUE(palete(QStringLiteral("e701")).isEmpty());
  EXPECT_EQ(tela_->v_id_pallet, 701);
  ui::seam::Scope scope;
  tela_->ComDataPacketLeitorPacket(QStringLiteral("E701\r\n"));
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("A etiqueta lida não é uma Etiqueta Garrão!"));
  // A read P label is a pallet label.
  palete(QStringLiteral("X1"));
  ASSERT_EQ(tela_->v_id_pallet, 0);
  tela_->ComDataPacketLeitorPacket(QStringLiteral("p701\r\n"));
  EXPECT_EQ(tela_->v_id_pallet, 701);
  EXPECT_EQ(tela_->edtPallet->text(), QStringLiteral("P701"));
}

// An automatic message (MENSAGEM_AUTOMATICA 1) closes by itself after the
// screen's 3 s; any other waits for the operator's OK.
TEST_F(MontagemPallet, OnlyAnAutomaticMessageClosesByItself) {
  for (int automatica : {0, 1}) {
    SCOPED_TRACE(automatica);
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET mensagem_automatica = %1 WHERE codigo_empresa = 1")
             .arg(automatica));
    abreTela();
    ui::seam::TestClock relogio;
    int resultado = -1;
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasMensagem"), [&](ui::Form& f) {
      relogio.advance(3000);
      resultado = f.ModalResult();
    });
    QApplication::setActiveWindow(tela_);
    QTest::keyClick(tela_, Qt::Key_F2);
    QWidget* f = QApplication::focusWidget();
    ASSERT_EQ(f, tela_->edtPallet);
    QTest::keyClicks(f, QStringLiteral("X12"));
    QTest::keyClick(f, Qt::Key_Return);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_TRUE(scope.shown()[0].text.startsWith(QStringLiteral("Etiqueta fora do Padrão de Pallet!")));
    EXPECT_EQ(resultado, automatica ? int(ui::mrOk) : int(ui::mrNone));
  }
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET mensagem_automatica = 0 WHERE codigo_empresa = 1"));
}

TEST_F(MontagemPallet, HookLabelsRefused) {
  EXPECT_EQ(garrao(QStringLiteral("R000010101")), QStringList{Tela::TextoSemPalletGarrao()});
  palete(QStringLiteral("P701"));
  struct Caso {
    const char* codigo;
    const char* texto;  // nullptr: nothing shown
  };
  const Caso casos[] = {
      {"R000010401", "Esta etiqueta está expedida no sistema !"},
      {"R000010501", "Esta etiqueta está cancelada no sistema !"},
      {"R000099901", "Etiqueta não localizada!"},
      {"X000010101", "A etiqueta lida não é uma Etiqueta Garrão!"},
      {"R0000101", nullptr},  // shorter than its layout says
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    const QStringList mostrado = garrao(QString::fromLatin1(c.codigo));
    if (c.texto) {
      EXPECT_EQ(mostrado, QStringList{QString::fromUtf8(c.texto)});
    } else {
      EXPECT_TRUE(mostrado.isEmpty());
    }
    EXPECT_TRUE(lista().isEmpty());
    EXPECT_TRUE(tela_->EdtCodBar->text().isEmpty());
  }
  // A box already on the pallet being assembled.
  exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET id_pallet = 701 WHERE id_lote_entrada = 107"));
  EXPECT_EQ(garrao(QStringLiteral("R000010701")), QStringList{Tela::TextoMesmoPallet(QStringLiteral("701"))});
  exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET id_pallet = NULL WHERE id_lote_entrada = 107"));
  // With the company's factory code printed, the box number includes it.
  EXPECT_EQ(garrao(QStringLiteral("R000010901")), QStringList{QStringLiteral("Etiqueta não localizada!")});
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_numero_etiqueta SET imprime_empresa = 1"));
  const QStringList comFabrica = garrao(QStringLiteral("R000010901"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_numero_etiqueta SET imprime_empresa = 0"));
  EXPECT_TRUE(comFabrica.isEmpty());
  EXPECT_EQ(lista(), QStringList{QStringLiteral("000010901")});
}

// The operator reads with the keyboard reader (the code, then Enter) into
// the field that has the cursor: a refused pallet label leaves it in the
// pallet field, empty; an accepted one goes on to the hook labels; after a
// hook label, accepted or refused, the hook field is empty for the next one.
TEST_F(MontagemPallet, TheCursorAfterEachReading) {
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
      "quantidade, expedido, cancelado, estorno) VALUES (120, '0000120', 900, 8.0, 1, 0, 0, 0), "
      "(121, '0000121', 900, 8.5, 1, 0, 0, 0)"));
  QApplication::setActiveWindow(tela_);
  QTest::keyClick(tela_, Qt::Key_F2);
  struct Leitura {
    const char* codigo;
    QLineEdit* Tela::*campo;  // where the cursor is after it
    int mensagens;
  };
  const Leitura leituras[] = {
      {"X12", &Tela::edtPallet, 1},         // refused pallet label
      {"P999", &Tela::edtPallet, 1},        // no such pallet
      {"P701", &Tela::EdtCodBar, 0},        // accepted: on to the hooks
      {"R000012001", &Tela::EdtCodBar, 0},  // accepted hook label
      {"R000012001", &Tela::EdtCodBar, 1},  // read twice: refused
      {"R000012101", &Tela::EdtCodBar, 0},
  };
  for (const Leitura& l : leituras) {
    SCOPED_TRACE(l.codigo);
    // The message closed, the screen is the operator's window again.
    QApplication::setActiveWindow(tela_);
    QWidget* f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    ui::seam::Scope scope;
    QTest::keyClicks(f, QString::fromLatin1(l.codigo));
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(int(scope.shown().size()), l.mensagens);
    QLineEdit* campo = tela_->*(l.campo);
    QWidget* cursor = tela_->focusWidget();
    EXPECT_EQ(cursor ? cursor->objectName() : QString(), campo->objectName());
    EXPECT_TRUE(campo->text().isEmpty()) << campo->text().toStdString();
  }
  EXPECT_EQ(tela_->v_id_pallet, 701);
  EXPECT_EQ(lista(), (QStringList{"0000120", "0000121"}));
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada IN (120, 121)"));
}

// Two boxes of one number: the one shipped for an order item and the one in
// stock. The stock box is the one the code names.
TEST_F(MontagemPallet, OfTwoBoxesOfOneNumberTheStockBoxIsTaken) {
  exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                     "peso, quantidade, "
                     "id_pallet, expedido, cancelado, estorno, id_item_pedido_lote) "
                     "VALUES (110, '0000110', 900, 6.0, 1, NULL, 1, 0, 0, 55), (111, '0000110', 900, 6.5, 1, "
                     "NULL, 0, 0, 0, NULL)"));
  palete(QStringLiteral("P701"));
  EXPECT_EQ(garrao(QStringLiteral("R000011001")), QStringList());
  EXPECT_EQ(lista(), QStringList{QStringLiteral("0000110")});
  // The row the confirmation writes onto the pallet.
  ui::ClientDataSet& ds = *tela_->Q_EnderecamentoPallet;
  ASSERT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.valueAt(0, ds.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"))).toDouble(), 111);
  EXPECT_EQ(ds.valueAt(0, ds.fieldIndex(QStringLiteral("PESO"))).toDouble(), 6.5);
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada IN (110, 111)"));
}

TEST_F(MontagemPallet, AddressesThatCannotTakeThePallet) {
  struct Caso {
    double camara, endereco;
    const char* texto;
  };
  const Caso casos[] = {
      {0, 5, "Necessário informar a Câmara!"},
      {1, 99, "Endereço não encontrado ou não disponível!"},
      {1, 10, "Endereço não encontrado ou não disponível!"},  // inactive
      {1, 9, "O Endereço informado pertence a outra empresa!"},
      {1, 7, "Endereço informado já alocado!"},
  };
  palete(QStringLiteral("P701"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.endereco);
    tela_->nEdtCamara->setValue(c.camara);
    tela_->nEdtEndereco->setValue(c.endereco);
    EXPECT_EQ(f5(), (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"), QString::fromUtf8(c.texto)}));
  }
  EXPECT_TRUE(escritas().isEmpty());
  // No pallet: nothing to confirm.
  palete(QStringLiteral("X1"));
  EXPECT_EQ(f5(), (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"),
                               QStringLiteral("Pallet não informado!")}));
  // No: nothing at all.
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrNo);
  tela_->b_confirmaClick();
  EXPECT_EQ(scope.shown().size(), 1u);
}

TEST_F(MontagemPallet, AnEmptyListStillAllocatesAndASharedAddressTakesMany) {
  palete(QStringLiteral("P701"));
  camaraEEndereco(1, 8);
  EXPECT_EQ(f5().value(1), Tela::TextoConcluido());
  EXPECT_EQ(escritas(), (QStringList{QStringLiteral("aloca 701 em 8")}));
  EXPECT_EQ(outra(QStringLiteral("SELECT alocado FROM kovar_mat.endereco_almoxarifado "
                                 "WHERE id_endereco_almoxarifado = 8")),
            QStringLiteral("1"));
}

TEST_F(MontagemPallet, WithoutTheChamberSwitchTheChamberComesFromTheAddress) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET informa_camara_enderecamento = 0"));
  delete tela_;
  auto* t = new Tela(nullptr);
  F_PesagemGancheiraMontagemPallet = t;
  tela_ = t;
  t->FormCreate();
  t->show();
  QApplication::processEvents();
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET informa_camara_enderecamento = 1"));
  EXPECT_FALSE(t->pnlCamara->isVisibleTo(t));
  t->nEdtCamara->setValue(5);
  t->nEdtEndereco->setValue(8);
  digita(t->nEdtEndereco, QStringLiteral("8"));
  EXPECT_EQ(t->nEdtCamara->Value(), 1) << "the address's chamber";
  EXPECT_EQ(t->lblEndereco->text(), QStringLiteral("B-08 COLETIVO"));
  // No such address: no chamber, and the message names the address.
  t->nEdtEndereco->setValue(99);
  digita(t->nEdtEndereco, QStringLiteral("99"));
  EXPECT_EQ(t->nEdtCamara->Value(), 0);
  palete(QStringLiteral("P701"));
  EXPECT_EQ(f5().value(1), QStringLiteral("Necessário informar o Endereço!"));
}

// F3 in the chamber field searches the chambers: the one chosen comes back
// as its code, with its name beside it.
TEST_F(MontagemPallet, F3InTheChamberFieldTakesTheChosenChambersCode) {
  exec(QStringLiteral("INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara) "
                      "VALUES (2, 7, 'CONGELADOS', 12, 'E')"));
  tela_->nEdtCamara->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(tela_->focusWidget(), tela_->nEdtCamara);
  bool pesquisou = false;
  QTimer::singleShot(0, F_PesquisaGlobal5, [&pesquisou] {
    pesquisou = F_PesquisaGlobal5->Query()->Locate(QStringLiteral("Código"), rtl::Variant(7));
    F_PesquisaGlobal5->setModalResult(ui::mrOk);
  });
  QTest::keyClick(tela_->nEdtCamara, Qt::Key_F3);
  exec(QStringLiteral("DELETE FROM kovar_mat.camara WHERE id_camara = 2"));
  EXPECT_TRUE(pesquisou);
  EXPECT_EQ(tela_->nEdtCamara->Value(), 7);
  EXPECT_EQ(tela_->lblCamara->text(), QStringLiteral("CONGELADOS"));
}

TEST_F(MontagemPallet, ACodeTypedIntoAnInputBoxIsHandledAsTheReaderWould) {
  // The code typed into the box once it is up, and OK.
  const auto digitaNaCaixa = [](const QString& codigo) {
    ui::seam::answerForm(QStringLiteral("InputBox"), QStringLiteral("OK"));
    digitaQuandoAberta(codigo, 1000);
  };
  ui::seam::Scope scope;
  digitaNaCaixa(QStringLiteral(" p701 "));
  QTest::keyClick(tela_, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tela_->v_id_pallet, 701);
  digitaNaCaixa(QStringLiteral("R000010701"));
  tela_->B_CodBarManualClick();
  EXPECT_EQ(lista(), QStringList{QStringLiteral("0000107")});
  const auto mostradas = scope.shown();
  ASSERT_EQ(mostradas.size(), 2u);
  EXPECT_EQ(mostradas[0].caption, QStringLiteral("CodBar Manual - Código de Barras"));
  EXPECT_EQ(mostradas[0].text, QStringLiteral("Código de Barras:"));
  EXPECT_EQ(mostradas[1].caption, QStringLiteral("Código de Barras - Manual"));
  // Cancelled: nothing read.
  ui::seam::answerForm(QStringLiteral("InputBox"), QStringLiteral("Cancel"));
  digitaQuandoAberta(QStringLiteral("R000010201"), 1000);
  tela_->B_CodBarManualClick();
  EXPECT_EQ(lista().size(), 1);
}

TEST_F(MontagemPallet, F9OpensThePalletAddressQuery) {
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("F_ConsultaPallet"), ui::mrCancel);
  QTest::keyClick(tela_, Qt::Key_F9);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].name, QStringLiteral("F_ConsultaPallet"));
  EXPECT_EQ(F_ConsultaPallet, nullptr) << "released";
}

// Another operator, at a psql prompt, holds a row the confirmation writes
// (SELECT ... FOR UPDATE left open). The screen shows the wait, is free
// again well within a statement's bound with the server's word on the error
// form, and has written nothing; the list stays, and once the other lets go
// F5 puts the box on the pallet.
TEST_F(MontagemPallet, ARowHeldByAnotherOperatorIsToldWithinTheBoundAndF5AgainPutsTheBoxOn) {
  tdb().createLoginRole(QStringLiteral("OPER2"), QStringLiteral("senha2"));
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER2', 1);
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, codigo_almoxarifado)
VALUES (720, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 1), (721, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 1);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    expedido, cancelado, estorno, codigo_almoxarifado)
VALUES (121, '0000121', 900, 8.0, 1, NULL, 0, 0, 0, 1), (122, '0000122', 900, 8.0, 1, NULL, 0, 0, 0, 1);
)SQL"));
  struct Caso {
    const char* nome;
    const char* pallet;
    const char* caixa;
    const char* prende;  // what the other operator holds
  };
  const Caso casos[] = {
      {"the pallet's row", "720", "121", "SELECT 1 FROM kovar_pcp.pallet WHERE id_pallet = 720 FOR UPDATE"},
      {"the box's row", "721", "122",
       "SELECT 1 FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 122 FOR UPDATE"},
  };
  auto outroHandle =
      testsupport::connectStation(tdb().params(QStringLiteral("OPER2"), QStringLiteral("senha2")));
  db::Database outro(QStringLiteral("OutroOperador"));
  outro.setHandle(outroHandle.get());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const QString pallet = QString::fromLatin1(c.pallet);
    const QString caixa = QString::fromLatin1(c.caixa);
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.teste_escritas"));
    ASSERT_TRUE(palete(QStringLiteral("P") + pallet).isEmpty());
    ASSERT_EQ(garrao(QStringLiteral("R0000") + caixa + QStringLiteral("01")), QStringList{});
    ASSERT_EQ(lista(), QStringList{QStringLiteral("0000") + caixa});
    camaraEEndereco(1, 8);

    outro.startTransaction();
    {
      db::Query q(outro);
      q.setSQL(QString::fromLatin1(c.prende));
      q.Open();
      ASSERT_FALSE(q.Eof());
    }
    // The screen in front, as the operator has it.
    QApplication::setActiveWindow(tela_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela_));
    testsupport::EsperaVista espera;
    QStringList erros;
    QElapsedTimer relogio;
    relogio.start();
    const QStringList mostrado = f5(&erros);
    const qint64 paradaMs = relogio.elapsed();

    // The wait shown while it lasted; the screen free within the lock's
    // bound (a statement's own bound is far longer), with the server's word.
    EXPECT_GT(espera.pinturas, 0);
    EXPECT_EQ(espera.onde, QStringLiteral("lblAguardandoBanco"));
    EXPECT_LT(paradaMs, kEsperaCommitMs) << "the screen waited out the statement's bound";
    EXPECT_EQ(mostrado, QStringList{QStringLiteral("Deseja realmente Confirmar o processo?")});
    ASSERT_EQ(erros.size(), 1) << erros.join(u'|').toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("lock timeout"))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].endsWith(QStringLiteral("Operação cancelada!"))) << erros[0].toStdString();
    // Nothing half-written; the list and the pallet kept for another try.
    EXPECT_FALSE(banco().inTransaction());
    EXPECT_TRUE(escritas().isEmpty()) << escritas().join(u'|').toStdString();
    EXPECT_EQ(
        outra(QStringLiteral("SELECT coalesce(id_endereco_almoxarifado::text, '-') || '/' || "
                             "coalesce(id_camara::text, '-') FROM kovar_pcp.pallet WHERE id_pallet = ") +
              pallet),
        QStringLiteral("-/-"));
    EXPECT_EQ(outra(QStringLiteral("SELECT coalesce(id_pallet::text, '-') FROM kovar_pcp.lote_entrada "
                                   "WHERE id_lote_entrada = ") +
                    caixa),
              QStringLiteral("-"));
    EXPECT_EQ(lista(), QStringList{QStringLiteral("0000") + caixa});
    EXPECT_EQ(tela_->v_id_pallet, pallet.toDouble());
    // The other operator's transaction is as it left it.
    EXPECT_TRUE(outro.inTransaction());
    outro.rollback();

    EXPECT_EQ(f5(), (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"),
                                 Tela::TextoConcluido()}));
    EXPECT_EQ(escritas(),
              (QStringList{QStringLiteral("aloca ") + pallet + QStringLiteral(" em 8"),
                           QStringLiteral("caixa 0000") + caixa + QStringLiteral(" no ") + pallet}));
    EXPECT_EQ(outra(QStringLiteral("SELECT coalesce(id_pallet::text, '-') FROM kovar_pcp.lote_entrada "
                                   "WHERE id_lote_entrada = ") +
                    caixa),
              pallet);
    EXPECT_TRUE(lista().isEmpty());
    std::printf("%s held: the screen took no input for %lld ms; the error form said \"%s\"\n", c.nome,
                static_cast<long long>(paradaMs), erros.value(0).simplified().toUtf8().constData());
  }
  outro.setHandle(nullptr);
}

}  // namespace
