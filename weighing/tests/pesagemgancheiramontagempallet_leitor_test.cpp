// The pallet assembly at a station with a serial reader: the port named in
// PORT.INI opened at show, and the codes the reader sends on a
// pseudo-terminal: a pallet label, hook labels into the grid, the codes it
// refuses, and the boxes of the grid on the pallet after F5.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "pesagemdetalhe_semente.h"
#include "readersim.h"
#include "testsupport/env_guard.h"
#include "testsupport/errors.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/application.h"
#include "ui/clientgrid.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_PesagemGancheiraMontagemPallet;

class MontagemPalletLeitor : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(pesagemteste::kSqlTelas);
    // Hook labels of 10 characters: "R", the box number (7) and the factory
    // code (2). Pallet 701 is empty; box 0000104 is shipped.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'S', terminal_sem_porta_serial = 0;
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 10, 'GARRAO');
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia,
                                                    coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 1, 'NUMERO_CAIXA', 2, 7), (2, 1, 2, 'CODIGO_FABRICA', 9, 2);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'GARRAO TRASEIRO');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, unico, alocado)
VALUES (8, 'B-08 COLETIVO', 1, 1, 1, 0, 1);
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, id_endereco_almoxarifado,
                              codigo_almoxarifado)
VALUES (701, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', NULL, 1);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    expedido, cancelado, estorno, codigo_almoxarifado)
VALUES (101, '0000101', 900, 10.5, 1, NULL, 0, 0, 0, 1), (102, '0000102', 900, 11.5, 2, NULL, 0, 0, 0, 1),
       (104, '0000104', 900, 9.0, 1, NULL, 1, 0, 0, 1);
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    // Every test starts with the boxes off the pallet.
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.lote_entrada SET id_pallet = NULL;"
                       "UPDATE kovar_pcp.pallet SET id_endereco_almoxarifado = NULL, id_camara = NULL"));
    const QString pty = leitor_.startPty();
    ASSERT_FALSE(pty.isEmpty());
    mapa_.set(QStringLiteral("COM5=%1\n").arg(pty));
    // The reader's port as the station's PORT.INI names it.
    const QString pasta = temporaria_.path() + QStringLiteral("/MARVOLT");
    ASSERT_TRUE(QDir().mkpath(pasta));
    QFile ini(pasta + QStringLiteral("/PORT.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ComPort3]\r\nPort=COM5\r\nBaudRate=9600\r\n");
  }

  void TearDown() override {
    delete tela_.data();
    F_PesagemGancheiraMontagemPallet = nullptr;
    EXPECT_FALSE(banco().inTransaction());
    FrameDbSuite::TearDown();
  }

  // The screen as "Montar Gancheira" opens it; what its show displayed.
  QStringList abre() {
    auto* t = new Tela(nullptr);
    F_PesagemGancheiraMontagemPallet = t;
    tela_ = t;
    t->FormCreate();
    ui::seam::Scope scope;
    t->show();
    QApplication::setActiveWindow(t);
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    QApplication::processEvents();
    return textos(scope.shown());
  }

  static QStringList textos(const std::vector<ui::seam::Shown>& mostradas) {
    QStringList r;
    for (const auto& m : mostradas) r << m.text;
    return r;
  }

  // The reader sends codigo; what the screen showed once it handled it.
  QStringList le(const QString& codigo) {
    QSignalSpy pacotes(tela_->ComDataPacketLeitor, &devices::DataPacket::packet);
    ui::seam::Scope scope;
    EXPECT_TRUE(leitor_.scan(codigo));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 1; })) << codigo.toStdString();
    QApplication::processEvents();
    mostradas_ = scope.shown();
    return textos(mostradas_);
  }

  // The grid as the operator reads it: "Etiqueta Peças Peso Líquido" per row.
  QStringList grade() const {
    QStringList r;
    const QAbstractItemModel* m = tela_->grdEndPallet->model();
    const auto coluna = [m](const QString& titulo) {
      for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == titulo) return c;
      return -1;
    };
    const int etiqueta = coluna(QStringLiteral("Etiqueta"));
    const int pecas = coluna(QStringLiteral("Peças"));
    const int peso = coluna(QStringLiteral("Peso Líquido"));
    for (int i = 0; i < m->rowCount(); ++i)
      r << QStringList{m->index(i, etiqueta).data().toString(), m->index(i, pecas).data().toString(),
                       m->index(i, peso).data().toString()}
               .join(u' ');
    return r;
  }

  // The screen's focused control.
  QWidget* foco() const { return tela_->focusWidget(); }

  readersim::ReaderSimulator leitor_;
  devtest::StationMapFile mapa_;
  QPointer<Tela> tela_;
  std::vector<ui::seam::Shown> mostradas_;
  QTemporaryDir temporaria_;
  QTemporaryDir pasta_;
  EnvGuard tmpdir_{"TMPDIR", temporaria_.path().toUtf8()};
  EnvGuard cliente_{"ClientName", QByteArray("ESTACAO01")};
  EnvGuard estacao_{"KOVAR_STATION_DIR", pasta_.path().toUtf8()};
};

TEST_F(MontagemPalletLeitor, CodesFromTheSerialReaderBuildTheListAndF5PutsItOnThePallet) {
  EXPECT_TRUE(abre().isEmpty());
  Tela* t = tela_;
  ASSERT_TRUE(t->ComPort3->connected());
  EXPECT_EQ(t->ComPort3->port(), QStringLiteral("COM5"));
  EXPECT_TRUE(t->EdtCodBar->isReadOnly()) << "the reader fills it";
  EXPECT_TRUE(t->B_CodBarManual->isVisibleTo(t));
  EXPECT_EQ(foco(), t->edtPallet);

  // A hook label before any pallet: refused, nothing listed.
  EXPECT_EQ(le(QStringLiteral("R000010101")), QStringList{Tela::TextoSemPalletGarrao()});
  EXPECT_TRUE(grade().isEmpty());

  // The pallet label, read in lower case.
  EXPECT_TRUE(le(QStringLiteral("p701")).isEmpty());
  EXPECT_EQ(t->edtPallet->text(), QStringLiteral("P701"));
  EXPECT_EQ(t->v_id_pallet, 701);

  // Two hook labels: one row each, the edit empty with the cursor.
  EXPECT_TRUE(le(QStringLiteral("R000010101")).isEmpty());
  EXPECT_TRUE(le(QStringLiteral("R000010201")).isEmpty());
  EXPECT_EQ(grade(), (QStringList{QStringLiteral("0000101 1 10,5"), QStringLiteral("0000102 2 11,5")}));
  EXPECT_TRUE(t->EdtCodBar->text().isEmpty());
  EXPECT_EQ(foco(), t->EdtCodBar);

  // Codes the reader sends that are refused, each with its message on the
  // screen's message form; the list stays as it was.
  struct Caso {
    const char* codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {"R000010401", "Esta etiqueta está expedida no sistema !"},
      {"R000010101", "Etiqueta já Lida neste Pallet!"},
      {"R000099901", "Etiqueta não localizada!"},
      {"E701", "A etiqueta lida não é uma Etiqueta Garrão!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    ASSERT_EQ(le(QString::fromLatin1(c.codigo)), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_EQ(mostradas_[0].buttons, QStringList{QStringLiteral("&OK")});
    EXPECT_EQ(grade().size(), 2);
    EXPECT_TRUE(t->EdtCodBar->text().isEmpty());
    EXPECT_EQ(foco(), t->EdtCodBar);
  }
  EXPECT_EQ(t->v_id_pallet, 701) << "the pallet stays accepted";
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_pallet = 701")),
            QStringLiteral("0"))
      << "nothing written before the confirmation";

  // Chamber 1 offers its shared address; F5 and Yes.
  t->nEdtCamara->setFocus();
  t->nEdtCamara->setText(QStringLiteral("1"));
  ui::runOnExit(t->nEdtCamara);
  ASSERT_EQ(t->nEdtEndereco->Value(), 8);
  {
    Errors erros;
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
    QTest::keyClick(foco(), Qt::Key_F5);
    EXPECT_EQ(textos(scope.shown()), (QStringList{QStringLiteral("Deseja realmente Confirmar o processo?"),
                                                  Tela::TextoConcluido()}));
    EXPECT_TRUE(erros.seen.isEmpty()) << erros.seen.join(u'|').toStdString();
  }
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(numero_caixa, ',' ORDER BY numero_caixa) "
                                 "FROM kovar_pcp.lote_entrada WHERE id_pallet = 701")),
            QStringLiteral("0000101,0000102"));
  EXPECT_TRUE(grade().isEmpty());
  EXPECT_EQ(foco(), t->edtPallet);
}

// A pallet label the reader sends that names no pallet: the pallet edit is
// emptied with the cursor, and no pallet is taken.
TEST_F(MontagemPalletLeitor, APalletLabelFromTheReaderThatIsRefused) {
  EXPECT_TRUE(abre().isEmpty());
  Tela* t = tela_;
  ASSERT_TRUE(le(QStringLiteral("P701")).isEmpty());
  t->EdtCodBar->setFocus();
  struct Caso {
    const char* codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {"P12A", "Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"12A\" deve ser numérico!"},
      {"P999", "Pallet \"999\" não encontrado!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    ASSERT_EQ(le(QString::fromLatin1(c.codigo)), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(t->v_id_pallet, 0);
    EXPECT_TRUE(t->edtPallet->text().isEmpty());
    EXPECT_EQ(foco(), t->edtPallet);
  }
  EXPECT_EQ(le(QStringLiteral("R000010101")), QStringList{Tela::TextoSemPalletGarrao()});
  EXPECT_TRUE(grade().isEmpty());
}

// A reader port that cannot be opened is told once, at show.
TEST_F(MontagemPalletLeitor, AReaderPortThatCannotOpenIsToldAtShow) {
  mapa_.set(QString());
  EXPECT_EQ(abre(), QStringList{QStringLiteral("Não foi possível iniciar o leitor na porta: COM5")});
  EXPECT_FALSE(tela_->ComPort3->connected());
}

}  // namespace
