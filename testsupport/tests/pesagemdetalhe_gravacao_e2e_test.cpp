// End to end on the demo plant: pieces weighed as the operator weighs them
// (the carcass label scanned, the load settling on the station's scale, F5)
// recorded in the database and labelled at the printer sink. The quartering
// screen: the piece, its box in the company's number format and its stock
// label after the commit; a block that fails leaves nothing and shows the
// package's text; a product kept out of stock boxes writes only the
// weighing. The hook-rack screen: the rack label with a rack's first piece,
// before its stock label, and the rack's piece counter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <ostream>

#include "pesagem_planta.h"
#include "printersink.h"
#include "scalesim.h"
#include "testsupport/plant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using pesagemplanta::Estacao;
using testsupport::Plant;

using pesagemplanta::campo;
using pesagemplanta::etiquetas;
using pesagemplanta::pesa;
using pesagemplanta::tecla;
using pesagemplanta::texto;

int linhas(Plant& plant, const char* tabela) {
  return plant.value(QStringLiteral("SELECT count(*) FROM kovar_pcp.") + QLatin1String(tabela)).toInt();
}

// Rows of today's weighings that the demo did not bring.
QString novas(const char* coluna) {
  return QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio WHERE ") + QLatin1String(coluna) +
         QStringLiteral(" IS NOT NULL");
}

std::vector<QString> textosDosDialogos(const Plant& plant, const char* classe) {
  std::vector<QString> r;
  for (const auto& d : plant.dialogs())
    if (d.className == QLatin1String(classe)) r.push_back(d.texts.join(u'|'));
  return r;
}

// The quartering station's box numbers: drawn for every piece, six digits
// and the factory code.
void FormatoDaEmpresa(Plant& plant) {
  plant.exec(QStringLiteral(
      "UPDATE kovar_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '000000', imprime_empresa = 1 "
      "WHERE codigo_empresa = 1;"
      "UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 1 WHERE codigo_empresa = 1"));
}

qint64 proximo(Plant& plant, const char* sequencia) {
  return plant
      .value(QStringLiteral(
                 "SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM kovar_pcp.") +
             QLatin1String(sequencia))
      .toLongLong();
}

const Estacao& Q = pesagemplanta::kQuarteio;
const Estacao& G = pesagemplanta::kGancheira;
const Estacao& C = pesagemplanta::kCorteMenor;

TEST(GravacaoNaPlanta, QuarteioGravaPecaCaixaEEtiquetaDepoisDoCommit) {
  Plant plant(QString::fromLatin1(Q.estacao));
  FormatoDaEmpresa(plant);
  pesagemplanta::ImpressoraNoSink(plant);
  plant.load(QStringLiteral("pesamod"));
  const int caixasAntes = linhas(plant, "lote_entrada");
  const qint64 numero = proximo(plant, "sq_numero_caixa");
  const QString caixa = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')) + QStringLiteral("001");

  ASSERT_TRUE(pesagemplanta::NaTela(plant, Q, [&](QWidget* tela) {
    // Record 1, side 1, hindquarter: the order's hindquarter product.
    ASSERT_TRUE(pesa(plant, Q, tela, QStringLiteral("R000000000000111"), 0, 62.5));
    ASSERT_TRUE(etiquetas(plant, 1)) << texto(tela, "lblMensagem").toStdString();
    // What the label shows is in the database for every connection.
    EXPECT_EQ(
        plant.value(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '") +
                    caixa + u'\''),
        QStringLiteral("1"));
    EXPECT_EQ(texto(tela, "edtTara"), QStringLiteral("0.150")) << "the quarter's bag";
  }));

  EXPECT_EQ(linhas(plant, "lote_entrada"), caixasAntes + 1);
  EXPECT_EQ(
      plant.value(QStringLiteral(
          "SELECT concat_ws('|', q.origem, q.forma_pesagem, q.peso, q.tara, q.banda, q.tipo_peca, "
          "q.id_registro_abate, q.sequencial_produto, q.id_linha_producao, q.id_tabela_pcp, q.nome_terminal, "
          "q.usuario_criacao, coalesce(q.id_pallet::text, '-'), l.numero_caixa, l.peso, "
          "l.sequencial_produto, "
          "l.quarteio, l.id_linha_producao, l.nome_terminal, to_char(l.data_abate, 'YYYY-MM-DD')) "
          "FROM kovar_pcp.quarteio q JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada "
          "WHERE q.id_registro_abate IS NOT NULL")),
      QStringLiteral("Q|Q|62.350|0.1500|1|1|1|4|2|2|QUARTEIO01|OPER1|-|") + caixa +
          QStringLiteral("|62.350|4|1|2|QUARTEIO01|") +
          plant.value(QStringLiteral("SELECT to_char(data_abate, 'YYYY-MM-DD') FROM kovar_pec.registro_abate "
                                     "WHERE id_registro_abate = 1")));

  // The station's 300 dpi stock label, with the box read back from its row.
  const auto jobs = plant.printer().jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FDQUARTO TRASEIRO^FS")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("^FDPeso liquido: 62.350 kg^FS")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("^FD" + caixa.toLatin1() + "^FS")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("^BY3^BCN,120")) << "the 300 dpi layout";
  for (const auto& d : plant.dialogs())
    EXPECT_EQ(d.name, QString::fromLatin1(Q.tela))
        << d.name.toStdString() << ": " << d.texts.join(u' ').toStdString();
}

TEST(GravacaoNaPlanta, QuarteioFalhaNoBlocoNaoDeixaLinhaEMostraOTextoDoPacote) {
  Plant plant(QString::fromLatin1(Q.estacao));
  pesagemplanta::ImpressoraNoSink(plant);
  plant.load(QStringLiteral("pesamod"));
  // The next box id is taken already: the block's box insert fails.
  plant.exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
                     "SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END, 'OUTRA' FROM "
                     "kovar_pcp.sq_lote_entrada"));
  const int caixasAntes = linhas(plant, "lote_entrada");

  ASSERT_TRUE(pesagemplanta::NaTela(plant, Q, [&](QWidget* tela) {
    ASSERT_TRUE(pesa(plant, Q, tela, QStringLiteral("R000000000000111"), 0, 62.5));
    ASSERT_TRUE(Plant::waitFor([&] { return !textosDosDialogos(plant, "TF_MensagemPadrao").empty(); }));
    EXPECT_EQ(plant.value(novas("id_registro_abate")), QStringLiteral("0"));
    EXPECT_EQ(linhas(plant, "lote_entrada"), caixasAntes);
    // The carcass and the product are cleared; the same piece weighed again
    // is recorded, and its label is the only one the sink ever gets.
    EXPECT_TRUE(texto(tela, "edtProduto").isEmpty());
    ASSERT_TRUE(pesa(plant, Q, tela, QStringLiteral("R000000000000111"), 0, 61.0));
    ASSERT_TRUE(etiquetas(plant, 1));
  }));
  EXPECT_EQ(textosDosDialogos(plant, "TF_MensagemPadrao"),
            std::vector<QString>{QStringLiteral("Registro já cadastrado!")});
  EXPECT_EQ(plant.value(novas("id_registro_abate")), QStringLiteral("1"));
  EXPECT_EQ(
      plant.value(QStringLiteral("SELECT peso FROM kovar_pcp.quarteio WHERE id_registro_abate IS NOT NULL")),
      QStringLiteral("60.850"));
  const auto jobs = plant.printer().jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FDPeso liquido: 60.850 kg^FS")) << jobs[0].toStdString();
}

TEST(GravacaoNaPlanta, QuarteioSemCaixaDeEstoqueGravaSoAPesagem) {
  for (const char* forma : {"'S'", "NULL"}) {
    SCOPED_TRACE(forma);
    Plant plant(QString::fromLatin1(Q.estacao));
    pesagemplanta::ImpressoraNoSink(plant);
    plant.exec(QStringLiteral("UPDATE kovar_ven.produto SET forma_movimentacao = ") + QLatin1String(forma) +
               QStringLiteral(" WHERE sequencial_produto = 4"));
    plant.load(QStringLiteral("pesamod"));
    const int caixasAntes = linhas(plant, "lote_entrada");

    ASSERT_TRUE(pesagemplanta::NaTela(plant, Q, [&](QWidget* tela) {
      ASSERT_TRUE(pesa(plant, Q, tela, QStringLiteral("R000000000000111"), 0, 62.5));
      ASSERT_TRUE(Plant::waitFor([&] { return plant.value(novas("id_registro_abate")) == u"1"; }));
      // A forequarter (a product with boxes) after it: its label is the
      // only one at the sink.
      ASSERT_TRUE(pesa(plant, Q, tela, QStringLiteral("R000000000000113"), 0, 58.0));
      ASSERT_TRUE(etiquetas(plant, 1));
    }));
    EXPECT_EQ(
        plant.value(QStringLiteral(
            "SELECT string_agg(concat_ws('|', sequencial_produto, coalesce(id_lote_entrada::text, '-')), ',' "
            "ORDER BY id_quarteio) FROM kovar_pcp.quarteio WHERE id_registro_abate IS NOT NULL")),
        QStringLiteral("4|-,5|") +
            plant.value(QStringLiteral("SELECT max(id_lote_entrada) FROM kovar_pcp.lote_entrada")));
    EXPECT_EQ(linhas(plant, "lote_entrada"), caixasAntes + 1);
    const auto jobs = plant.printer().jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].contains("^FDQUARTO DIANTEIRO^FS")) << jobs[0].toStdString();
  }
}

// The hook-rack screen with the rack label switched on: F6 on an empty
// scale starts a rack; its first piece writes the rack row and the sink
// gets the rack label, then the piece's stock label; the second piece of
// the rack writes no rack row and prints only its own label; the next rack
// gets its label with its first piece again.
TEST(GravacaoNaPlanta, GancheiraImprimeOPalletComAPrimeiraPeca) {
  Plant plant(QString::fromLatin1(G.estacao));
  plant.exec(QStringLiteral(
      "UPDATE kovar_pcp.parametros SET imprimir_etq_gancheira_pallet = 1 WHERE codigo_empresa = 1"));
  pesagemplanta::ImpressoraNoSink(plant);
  plant.load(QStringLiteral("pesamod"));
  const int palletsAntes = linhas(plant, "pallet");
  const qint64 pallet = proximo(plant, "sq_pallet");

  ASSERT_TRUE(pesagemplanta::NaTela(plant, G, [&](QWidget* tela) {
    tecla(plant, tela, Qt::Key_F6);
    EXPECT_EQ(texto(tela, "lblPallet"), QString::number(pallet));
    EXPECT_EQ(texto(tela, "lblContador"), QStringLiteral("0"));

    // Record 1, side 1, P.A. piece, on the empty rack.
    ASSERT_TRUE(pesa(plant, G, tela, QStringLiteral("R000000000000112"), 0, 122.4, QStringLiteral("3001")));
    ASSERT_TRUE(etiquetas(plant, 2)) << texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(texto(tela, "lblContador"), QStringLiteral("1"));
    EXPECT_EQ(linhas(plant, "pallet"), palletsAntes + 1);

    // Record 2, side 1, hung on the same rack: the reading rises by the piece.
    ASSERT_TRUE(pesa(plant, G, tela, QStringLiteral("R000000000000212"), 122.4, 122.4 + 119.5,
                     QStringLiteral("3001")));
    ASSERT_TRUE(etiquetas(plant, 3)) << texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(texto(tela, "lblContador"), QStringLiteral("2"));
    EXPECT_EQ(texto(tela, "lblPallet"), QString::number(pallet));
    EXPECT_EQ(linhas(plant, "pallet"), palletsAntes + 1);

    // The full rack goes; F6 on the empty scale starts the next one, whose
    // first piece brings its own rack label.
    plant.scale(QString::fromLatin1(G.porta)).setWeight(0);
    tecla(plant, tela, Qt::Key_F6);
    EXPECT_EQ(texto(tela, "lblPallet"), QString::number(pallet + 1));
    EXPECT_EQ(texto(tela, "lblContador"), QStringLiteral("0"));
    ASSERT_TRUE(pesa(plant, G, tela, QStringLiteral("R000000000000312"), 0, 124.0, QStringLiteral("3001")));
    ASSERT_TRUE(etiquetas(plant, 5)) << texto(tela, "lblMensagem").toStdString();
    EXPECT_EQ(texto(tela, "lblContador"), QStringLiteral("1"));
  }));
  EXPECT_EQ(linhas(plant, "pallet"), palletsAntes + 2);
  EXPECT_EQ(plant.value(QStringLiteral("SELECT concat_ws('|', situacao, tipo, destino, nome_terminal, "
                                       "usuario_abertura) FROM kovar_pcp.pallet WHERE id_pallet = ") +
                        QString::number(pallet)),
            QStringLiteral("C|M|PRD|GANCHEIRA01|OPER1"));
  EXPECT_EQ(plant.value(QStringLiteral(
                "SELECT string_agg(concat_ws('|', q.origem, q.peso, q.id_pallet, l.id_pallet), ',' ORDER BY "
                "q.id_quarteio) FROM kovar_pcp.quarteio q JOIN kovar_pcp.lote_entrada l "
                "ON l.id_lote_entrada = q.id_lote_entrada WHERE q.id_registro_abate IS NOT NULL")),
            QStringLiteral("G|119.200|%1|%1,G|119.500|%1|%1,G|120.800|%2|%2").arg(pallet).arg(pallet + 1));

  const auto jobs = plant.printer().jobs();
  ASSERT_EQ(jobs.size(), 5u);
  // The rack label reads the rack's committed first piece.
  EXPECT_TRUE(jobs[0].contains("^FDGANCHEIRA " + QByteArray::number(pallet) + "^FS"))
      << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("^FDPecas: 1  Peso: 119.200 kg^FS")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[1].contains("^FDMEIA CARCACA GANCHEIRA^FS")) << jobs[1].toStdString();
  EXPECT_FALSE(jobs[2].contains("^FDGANCHEIRA ")) << jobs[2].toStdString();
  EXPECT_TRUE(jobs[2].contains("^FDPeso liquido: 119.500 kg^FS")) << jobs[2].toStdString();
  EXPECT_TRUE(jobs[3].contains("^FDGANCHEIRA " + QByteArray::number(pallet + 1) + "^FS"))
      << jobs[3].toStdString();
  EXPECT_TRUE(jobs[4].contains("^FDPeso liquido: 120.800 kg^FS")) << jobs[4].toStdString();
  for (const auto& d : plant.dialogs())
    EXPECT_EQ(d.name, QString::fromLatin1(G.tela))
        << d.name.toStdString() << ": " << d.texts.join(u' ').toStdString();
}

// The boning line with its rack mode off: every recorded piece hangs on a
// rack of its own, each written with its piece.
TEST(GravacaoNaPlanta, CorteMenorSemModoGancheiraUmPalletPorPeca) {
  Plant plant(QString::fromLatin1(C.estacao));
  pesagemplanta::ImpressoraNoSink(plant);
  plant.load(QStringLiteral("pesamod"));
  const int palletsAntes = linhas(plant, "pallet");

  ASSERT_TRUE(pesagemplanta::NaTela(plant, C, [&](QWidget* tela) {
    auto* modo = campo<QAbstractButton>(tela, "chkGancheira");
    ASSERT_NE(modo, nullptr);
    ASSERT_TRUE(modo->isChecked());
    modo->click();
    ASSERT_TRUE(pesa(plant, C, tela, QString(), 0, 15.0, QStringLiteral("1002")));
    ASSERT_TRUE(etiquetas(plant, 1)) << texto(tela, "lblMensagem").toStdString();
    ASSERT_TRUE(pesa(plant, C, tela, QString(), 0, 14.0, QStringLiteral("1002")));
    ASSERT_TRUE(etiquetas(plant, 2)) << texto(tela, "lblMensagem").toStdString();
  }));
  EXPECT_EQ(linhas(plant, "pallet"), palletsAntes + 2);
  EXPECT_EQ(plant.value(QStringLiteral(
                "SELECT string_agg(concat_ws('|', p.situacao, p.desmontar_automatico, l.id_pallet = "
                "q.id_pallet), ',' "
                "ORDER BY q.id_quarteio) FROM kovar_pcp.quarteio q JOIN kovar_pcp.pallet p ON p.id_pallet = "
                "q.id_pallet JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada "
                "WHERE q.origem = 'C'")),
            QStringLiteral("E|1|t,E|1|t"));
  EXPECT_EQ(plant.value(QStringLiteral(
                "SELECT count(DISTINCT id_pallet) FROM kovar_pcp.quarteio WHERE origem = 'C'")),
            QStringLiteral("2"));
}

}  // namespace
