// A reversal disarms the weighing, and it stays disarmed after the reversal:
// with the reversal's dialog or its message up, and afterwards, a load on
// the scale changes no weight on the screen and records no box, until the
// operator arms the weighing again with F1. The station's scale is a LIDER,
// which shows what it reads with or without a product, so a reading that
// got through would show; no product is entered, so clearing the product
// entry disarms nothing on its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "impressaoetiquetas_operador.h"
#include "system/handlerwait.h"
#include "ui/form.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class PesagemNoEstorno : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.balanca SET nome_modelo_balanca = 'LIDER' WHERE id_balanca = 2;
UPDATE kovar_pcp.parametro_balanca SET balanca = 'LIDER' WHERE id_parametro_balanca = 1;
UPDATE kovar_pcp.parametro_balanca_item SET numero_decimais = 3 WHERE id_parametro_balanca_item = 1;
INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao) VALUES (1, 'QUEBRA');
UPDATE kovar_pcp.parametros SET id_motivo_estorno = 1;
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21;
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
)SQL"));
  }

  // A LIDER reading, as often as the scale takes to accept a box; waits
  // until the screen took each.
  void carga(double kg) {
    const QByteArray f = scalesim::formatterForModel(QStringLiteral("LIDER"))->format({kg, true});
    for (int i = 0; i < 4; ++i) {
      const int antes = lidos_;
      sim_.configure([f](scalesim::ScaleSimulator& s) { s.send(f); });
      ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; })) << kg;
    }
  }

  // The weights the operator reads, in a line.
  static QString pesagem(const Tela* t) { return pesos(t).join(u' '); }
};

TEST_F(PesagemNoEstorno, OEstornoDesarmaAPesagemAteOF1) {
  struct Caso {
    const char* nome;
    Qt::KeyboardModifiers tecla;
    const char* forma;  // the form up while the reversal runs
  } casos[] = {{"F11: the label-number dialog", Qt::NoModifier, "TF_ImpressaoEtiquetasDetalhe"},
               // Its confirmation comes before the disarming; the refusal of
               // a station with no box of its own after it.
               {"Alt+F11: the refusal of a station with no box", Qt::AltModifier, "MessageDlg"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Production started, no product entered yet: weighing is armed, and
    // nothing else on the screen disarms it when the reversal clears the
    // product entry.
    Tela* t = inicia();
    carga(6);
    const QString antes = pesagem(t);
    ASSERT_EQ(antes, QStringLiteral("006.000 0.000 006.000"));

    QString durante;
    const auto pesaDurante = [&](ui::Form& f) {
      carga(7.5);
      durante = pesagem(t);
      f.setModalResult(ui::mrCancel);
    };
    if (c.tecla == Qt::AltModifier) ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
    ui::seam::answerForm(QString::fromLatin1(c.forma), pesaDurante);
    tecla(Qt::Key_F11, c.tecla);
    fimDosJobs();
    EXPECT_EQ(durante, antes);

    // After it, the same: nothing the scale reads counts, F5 takes nothing.
    carga(8);
    EXPECT_EQ(pesagem(t), antes);
    tecla(Qt::Key_F5);
    fimDosJobs();
    EXPECT_EQ(caixas(), 0);
    EXPECT_EQ(sink_.jobCount(), 0);

    // F1 arms it again: the next load shows.
    tecla(Qt::Key_F1);
    carga(9);
    EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("009.000"));
    mostradas();
    fecha();
  }
}

}  // namespace
