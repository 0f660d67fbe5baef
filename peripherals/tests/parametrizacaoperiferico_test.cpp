/*
 * Loads a station's peripheral settings from seeded tables and compares the filled record with
 * expected values. The row is found by company and station; a weighing item, named or default,
 * then overrides part of it, and the item's scale model supplies further values. The fixture seeds
 * the stations once and carregar returns a fresh record per call, while the reset tests pass in a
 * record already filled, so that leftovers would show. The remaining tests cover the text helpers
 * for parity, flow control and digits, which need no database.
 */
#include "peripherals/u_parametrizacaoperiferico.h"

#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "testsupport/stationbench.h"

namespace {

class Carga : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new pertest::StationBench(QStringLiteral("OPER_PERIF_CARGA"));
    // The values differ between neighbouring columns where a mix-up is easy: the six toucinho,
    // lombo and pcm columns hold 11 to 16, so two of them swapped would break the comparison. Item
    // 100 leaves sleep, caracter_estab and paridade NULL to let the station's values through, and
    // item 101 leaves other columns NULL. EST02 has no items, EST03 has two defaults, and EST04
    // has one item that is not a default. Company 2 reuses the name EST01.
    bench->exec(QString::fromUtf8(R"SQL(
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
  posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES (1, 'toledo', 't', 1, 9, 4), (2, 'digitron', NULL, 0, 0, 0);

INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
  armazena_buffer, porta, sleep, caracter_estab, caracter_zerada, mascara_string_peso,
  utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, tamanho_string, numero_decimais, inicio_string,
  fim_string, posicoes_peso, posicoes_estab, quantidade_verificacao_peso, variacao_verificacao_peso, bits_segundos,
  bits_dados, bits_parada, paridade, controle_fluxo, intervalo_peso,
  porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor,
  bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial,
  ativa_leitor_2, porta_leitor_2, tipo_leitor_2, string_inicio_leitor_2, string_fim_leitor_2, bits_segundos_leitor_2,
  bits_dados_leitor_2, bits_parada_leitor_2, paridade_leitor_2, controle_fluxo_leitor_2, env_feedback_leitor_serial_2,
  porta_leitor_ph, tipo_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph, bits_parada_leitor_ph,
  paridade_leitor_ph, controle_fluxo_leitor_ph, utiliza_leitor_ph, string_inicio_leitor_ph, string_fim_leitor_ph,
  tamanho_medicao_ph, posicao_inicio_medicao_ph, numero_decimais_medicao_ph,
  usa_spool_impressao_etiqueta, terminal_sem_porta_serial, utiliza_rfid, equip_clas_confirmacao_auto,
  equip_clas_carc_ini_str, equip_clas_carc_fim_str, equip_clas_porta, equip_clas_bits_segundos, equip_clas_bits_dados,
  equip_clas_bits_parada, equip_clas_paridade, equip_clas_controle_fluxo, equip_clas_inicio_toucinho,
  equip_clas_tamanho_toucinho, equip_clas_inicio_lombo, equip_clas_tamanho_lombo, equip_clas_inicio_pcm,
  equip_clas_tamanho_pcm, trocar_prod_balanca_zerada, porta_impressora_1, porta_impressora_2, terminal_dif)
VALUES (10, 1, 'EST01', 'lider',
  1, 'com3', 150, 'SE', 'ZO', '###.###',
  0, 0, 6, 3, 2,
  3, 2, 1, 3, 2.4, 9600,
  8, 1.5, 'ímpar', 'hardware', 500,
  'com4', 'S', '[', ']', 4800, 7,
  2, 'par', 'software', 1,
  1, 'com5', 'L', '<', '>', 19200,
  6, 1, 'marca', 'XON', 1,
  'com6', 'S', 2400, 5, 1,
  'NENHUM', 'NENHUM', 1, '{', '}',
  4, 3, 2,
  1, 0, 1, 1,
  '(', ')', 'com7', 38400, 8,
  2.6, 'espaço', 'SOFTWARE', 11,
  12, 13, 14, 15,
  16, 1, 'LPT1', 'zebra2', 1);

INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
  porta, sleep, caracter_estab, bits_segundos, paridade, utiliza_estabilizacao_balanca, tamanho_buffer,
  comando_leitura_balanca, protocolo_captura_peso, comunicacao, ip, ip_porta, detectar_porta_serial,
  posicao_inicio_seq_pesagem)
VALUES (100, 10, 1, 1, 'com8', NULL, NULL, 1200, NULL, 1, 20, 5, 1, 'S', '127.0.0.1', 40001, 1, 7),
       (101, 10, 2, 0, 'com9', 90, 'E', NULL, 'Par', NULL, NULL, NULL, NULL, 'I', '10.0.0.9', 4001, 0, NULL);

INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, porta, paridade,
  controle_fluxo, caracter_estab, caracter_zerada, bits_parada)
VALUES (20, 1, 'EST02', 'Lider', 'Com1', 'Impar', 'XON', 'S', 'U', 2),
       (30, 1, 'EST03', 'x', NULL, NULL, NULL, NULL, NULL, NULL),
       (40, 1, 'EST04', 'x', NULL, NULL, NULL, NULL, NULL, NULL),
       (50, 2, 'EST01', 'outra empresa', NULL, NULL, NULL, NULL, NULL, NULL);
-- Two default items: the lower id is the one taken, whatever the insert order.
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, porta)
VALUES (301, 30, NULL, 'COM2'), (300, 30, 1, 'COM1'), (400, 40, 0, 'COM4');
)SQL"));
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  static inline pertest::StationBench* bench = nullptr;
};

// Item 0 asks for the default item; another number names one item of that station.
TParametrizacaoPeriferico carregar(int empresa, const char* estacao, int item = 0) {
  TParametrizacaoPeriferico p;
  CarregarParametrizacaoPeriferico(empresa, QString::fromUtf8(estacao), item, p);
  return p;
}

// The station's own values, as the default item 100 overrides them.
TParametrizacaoPeriferico esperadoEst01Item100() {
  TParametrizacaoPeriferico e;
  e.Parametrizado = true;
  e.ArmazenaBuffer = true;
  // The name comes from the item's model, toledo, and not from the station's own 'lider'. Name,
  // routine and serial port are upper-cased on loading: 'com8' becomes COM8.
  e.Balanca = QStringLiteral("TOLEDO");
  e.TipoRotinaBalanca = QStringLiteral("T");
  e.PortaComunicacao = QStringLiteral("COM8");
  // The item's sleep is NULL, so the station's 150 stays.
  e.TempoEspera = 150;
  // Only the first character is kept: 'SE' gives S, and caracter_zerada 'ZO' gives Z.
  e.CaracterEstab = QStringLiteral("S");
  e.CaracterOsc = QStringLiteral("Z");
  e.MascaraStringPeso = QStringLiteral("###.###");
  // The item's 1 wins over the station's 0. The Balancao flag below has no such override in the
  // seeds and stays 0.
  e.UtilizaEstabilizacaoBalanca = 1;
  e.UtilizaEstabilizacaoBalancao = 0;
  e.TamanhoBuffer = 20;
  e.TamanhoString = 6;
  e.NumeroDecimais = 3;
  e.CaracterInicio = 2;
  e.CaracterFim = 3;
  e.PosicoesInicioPeso = 2;
  e.PosicoesInicioEstab = 1;
  e.QuantidadeVerificacaoPeso = 3;
  // The column holds 2.4 and the field an integer, so the value is rounded.
  e.VariacaoVerificacaoPeso = 2;
  e.BitsSegundos = 1200;
  e.BitsDados = 8;
  // Stop bits keep their fraction here, since 1.5 is a real serial setting. EquipClasBitsParada,
  // by contrast, is rounded from 2.6 to 3.
  e.BitsParada = 1.5;
  e.Paridade = ppImpar;
  e.ControleFluxo = cfHardware;
  e.IntervaloPeso = 500;
  e.PortaComunicacaoLeitor = QStringLiteral("COM4");
  e.TipoLeitor = QStringLiteral("S");
  e.StringInicioLeitor = QStringLiteral("[");
  e.StringFimLeitor = QStringLiteral("]");
  e.BitsSegundosLeitor = 4800;
  e.BitsDadosLeitor = 7;
  e.BitsParadaLeitor = 2;
  e.ParidadeLeitor = ppPar;
  e.ControleFluxoLeitor = cfSoftware;
  e.EnviarFeedBackLeitorSerial = 1;
  e.FormaEnvioPeso = 1;
  // Item before model: the item's 7 replaces the model's 9. The length below has no value in the
  // item, so the model's 4 is used.
  e.PosicaoInicioIndicadorPesagem = 7;
  e.TamanhoIndicadorPesagem = 4;
  e.AtivaLeitor2 = 1;
  e.PortaComunicacaoLeitor2 = QStringLiteral("COM5");
  e.TipoLeitor2 = QStringLiteral("L");
  e.StringInicioLeitor2 = QStringLiteral("<");
  e.StringFimLeitor2 = QStringLiteral(">");
  e.BitsSegundosLeitor2 = 19200;
  e.BitsDadosLeitor2 = 6;
  e.BitsParadaLeitor2 = 1;
  e.ParidadeLeitor2 = ppMarca;
  // The column says 'XON', which is not one of the recognised texts and therefore means no flow
  // control.
  e.ControleFluxoLeitor2 = cfNenhum;
  e.EnviarFeedBackLeitorSerial2 = 1;
  e.PortaComunicacaoLeitorPH = QStringLiteral("COM6");
  e.TipoLeitorPH = QStringLiteral("S");
  e.BitsSegundosLeitorPH = 2400;
  e.BitsDadosLeitorPH = 5;
  e.BitsParadaLeitorPH = 1;
  e.ParidadeLeitorPH = ppNenhum;
  e.ControleFluxoLeitorPH = cfNenhum;
  e.TerminalPossuiLeitorPH = 1;
  e.StringInicioLeitorPH = QStringLiteral("{");
  e.StringFimLeitorPH = QStringLiteral("}");
  e.TamanhoMedicaoPH = 4;
  e.PosicaoInicioMedicaoPH = 3;
  e.NumeroDecimaisMedicaoPH = 2;
  e.UsaSpoolImpressaoEtiqueta = true;
  e.TerminalSemPortaSerial = 0;
  e.utilizaRFID = 1;
  e.EquipClasConfirmacaoAuto = true;
  e.EquipClasCarcIniStr = QStringLiteral("(");
  e.EquipClasCarcFimStr = QStringLiteral(")");
  e.EquipClasPortaComunicacao = QStringLiteral("COM7");
  e.EquipClasBitsSegundos = 38400;
  e.EquipClasBitsDados = 8;
  e.EquipClasBitsParada = 3;
  e.EquipClasParidade = ppEspaco;
  e.EquipClasControleFluxo = cfSoftware;
  e.PosicaoInicialToucinho = 11;
  e.TamanhoToucinho = 12;
  e.PosicaoInicialLombo = 13;
  e.TamanhoLombo = 14;
  e.PosicaoCarneMagra = 15;
  e.TamanhoCarneMagra = 16;
  e.ComandoLeituraPrix = 5;
  e.protocoloBalancaPrix = 1;
  e.trocarProdBalancaZerada = 1;
  e.protocoloCapturaPeso = 1;
  // Printer names keep their case, unlike the serial ports: 'zebra2' stays in lower case.
  e.portaImpressora1 = QStringLiteral("LPT1");
  e.portaImpressora2 = QStringLiteral("zebra2");
  e.balancaComunicacao = QStringLiteral("S");
  e.balancaIP = QStringLiteral("127.0.0.1");
  e.balancaIpPorta = 40001;
  e.terminalDIF = 1;
  e.detectar_porta_serial = 1;
  // The ids are compared as Variants holding a double, so the expected values are written as 100.0
  // and 10.0.
  e.id_parametro_balanca_item = 100.0;
  e.id_parametro_balanca = 10.0;
  return e;
}

TEST_F(Carga, TheDefaultItemOverridesTheStationAndEveryFieldComesFromItsColumn) {
  const TParametrizacaoPeriferico p = carregar(1, "EST01");
  const TParametrizacaoPeriferico e = esperadoEst01Item100();
  // One comparison covers the whole record, so a field added to the loader also needs its value in
  // esperadoEst01Item100.
  EXPECT_EQ(p, e);
  // The fields most likely to go wrong, one by one for a readable failure.
  EXPECT_EQ(p.PortaComunicacao, e.PortaComunicacao);
  EXPECT_EQ(p.TempoEspera, 150);       // item NULL: the station's
  EXPECT_EQ(p.BitsSegundos, 1200);     // item's
  EXPECT_EQ(p.Paridade, ppImpar);      // item NULL: the station's "ímpar"
  EXPECT_EQ(p.balancaIpPorta, 40001);  // above 32767
  EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 7);
  EXPECT_EQ(p.TamanhoIndicadorPesagem, 4);  // the model's
  EXPECT_EQ(p.id_parametro_balanca_item, rtl::Variant(100.0));
}

TEST_F(Carga, ANamedItemIsSelectedEvenWhenItIsNotTheDefault) {
  // Item 101 has padrao 0, so this row is reached by its number alone; item 0 would give item 100.
  const TParametrizacaoPeriferico p = carregar(1, "EST01", 101);
  EXPECT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9"));
  EXPECT_EQ(p.Balanca, QStringLiteral("DIGITRON"));
  // G is the fallback for a model without a routine, and also for a station without a model, as
  // EST02 shows.
  EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));  // the model has no routine
  EXPECT_EQ(p.TempoEspera, 90);
  EXPECT_EQ(p.CaracterEstab, QStringLiteral("E"));
  EXPECT_EQ(p.BitsSegundos, 9600);  // item NULL: the station's
  EXPECT_EQ(p.Paridade, ppPar);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
  // A NULL tamanho_buffer has no station value to fall back on and becomes 0.
  EXPECT_EQ(p.TamanhoBuffer, 0);
  EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
  EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.9"));
  EXPECT_EQ(p.balancaIpPorta, 4001);
  EXPECT_EQ(p.FormaEnvioPeso, 0);
  EXPECT_EQ(p.id_parametro_balanca_item, rtl::Variant(101.0));
  // Item 300 exists but belongs to EST03. The item must match the station as well, or a station
  // could load another one's scale settings.
  EXPECT_FALSE(carregar(1, "EST01", 300).Parametrizado);  // another station's item
}

TEST_F(Carga, AStationWithoutItemsTakesItsOwnValuesAndTheModelDefaults) {
  // Having no items at all still loads the station row. EST04 differs: it has an item, but none is
  // a default, so nothing is loaded.
  const TParametrizacaoPeriferico p = carregar(1, "EST02");
  EXPECT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.Balanca, QStringLiteral("LIDER"));
  EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
  EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
  // The accent decides: "Impar" is not recognised as "ímpar", and unknown parity texts end as
  // ppEspaco.
  EXPECT_EQ(p.Paridade, ppEspaco);        // "Impar" without the accent
  EXPECT_EQ(p.ControleFluxo, cfNenhum);  // "XON"
  EXPECT_EQ(p.BitsParada, 2.0);
  EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
  EXPECT_EQ(p.CaracterOsc, QStringLiteral("U"));
  // NULL in a row that was found and no row at all are different cases: the first gives 0, the
  // second keeps the reset value 1.
  EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);  // a row with NULL: 0, not the reset 1
  EXPECT_EQ(p.id_parametro_balanca_item, rtl::Variant(0.0));
  EXPECT_EQ(p.id_parametro_balanca, rtl::Variant(20.0));
  EXPECT_TRUE(p.balancaComunicacao.isEmpty());
  EXPECT_EQ(p.balancaIpPorta, 0);
}

TEST_F(Carga, OfTwoDefaultItemsTheFirstIsTaken) {
  // Item 301 has a NULL padrao and counts as a default like 300, whose padrao is 1. It was
  // inserted first, so the result depends on ordering by id: 300 with COM1, not 301 with COM2.
  const TParametrizacaoPeriferico p = carregar(1, "EST03");
  EXPECT_EQ(p.id_parametro_balanca_item, rtl::Variant(300.0));
  EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
}

TEST_F(Carga, NoRowLeavesTheResetValuesAlsoAfterAnotherStation) {
  // A default-constructed record is the reference for "nothing loaded". Both stabilisation flags
  // start at 1 in it, so clearing the record to zeros would not equal it.
  const TParametrizacaoPeriferico reset;
  EXPECT_FALSE(reset.Parametrizado);
  EXPECT_EQ(reset.UtilizaEstabilizacaoBalanca, 1);
  EXPECT_EQ(reset.UtilizaEstabilizacaoBalancao, 1);
  EXPECT_EQ(reset.id_parametro_balanca_item, rtl::Variant(0.0));
  struct Case {
    int empresa;
    const char* estacao;
    int item;
  };
  // The cases are an unknown station, a name in the wrong case (the match is case-sensitive), a
  // company without that station, an empty name, an item that does not exist, and a station whose
  // only item is not a default.
  for (const Case c : {Case{1, "NINGUEM", 0}, Case{1, "est01", 0}, Case{3, "EST01", 0}, Case{1, "", 0},
                       Case{1, "EST01", 999}, Case{1, "EST04", 0}}) {
    SCOPED_TRACE(std::string(c.estacao) + " " + std::to_string(c.empresa) + " " + std::to_string(c.item));
    // The record is filled from EST01 first. If the loader returned early on a missing row without
    // resetting it, the old port and ids would survive and the comparison would fail.
    TParametrizacaoPeriferico p = carregar(1, "EST01");
    ASSERT_TRUE(p.Parametrizado);
    CarregarParametrizacaoPeriferico(c.empresa, QString::fromUtf8(c.estacao), c.item, p);
    EXPECT_EQ(p, reset);
  }
  // The company is part of the key.
  EXPECT_EQ(carregar(2, "EST01").id_parametro_balanca, rtl::Variant(50.0));
}

TEST_F(Carga, TheOverloadWithoutItemTakesTheDefault) {
  TParametrizacaoPeriferico p;
  // Leaving the item out must equal passing 0, hence the same expected record as the default item.
  CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), p);
  EXPECT_EQ(p, esperadoEst01Item100());
}

TEST_F(Carga, DatabaseErrorsReachTheCallerWithTheRecordReset) {
  db::Database solto(QStringLiteral("Solto"));  // attached to no connection
  // The record starts out filled, which shows that the reset comes before the query: after the
  // exception the caller holds default values, not EST01's settings.
  TParametrizacaoPeriferico p = carregar(1, "EST01");
  EXPECT_ANY_THROW(CarregarParametrizacaoPeriferico(solto, 1, QStringLiteral("EST01"), 0, p));
  EXPECT_EQ(p, TParametrizacaoPeriferico{});
}

TEST(ParametrizacaoTextos, ParityAndFlowTexts) {
  // Case is ignored, and the accented letter may be one character or an i followed by a combining
  // accent (the bytes cc 81), so both forms must reach ppImpar. Blanks are not trimmed: " PAR" is
  // unknown and becomes ppEspaco.
  const std::pair<const char*, TParidadePeriferico> paridades[] = {
      {"NENHUM", ppNenhum}, {"nenhum", ppNenhum}, {"Par", ppPar},       {"PAR", ppPar},
      {"ímpar", ppImpar},   {"ÍMPAR", ppImpar},   {"Ímpar", ppImpar},   {"i\xcc\x81mpar", ppImpar},
      {"impar", ppEspaco},  {"IMPAR", ppEspaco},  {"marca", ppMarca},   {"espaço", ppEspaco},
      {"", ppEspaco},       {" PAR", ppEspaco},   {"qualquer", ppEspaco}};
  for (const auto& [t, esperado] : paridades) EXPECT_EQ(ParidadeDoTexto(QString::fromUtf8(t)), esperado) << t;
  // Unknown flow texts fall back to cfNenhum, unlike parity, where the fallback is ppEspaco and
  // "NENHUM" has to be written out.
  const std::pair<const char*, TControleFluxo> fluxos[] = {{"NENHUM", cfNenhum},   {"hardware", cfHardware},
                                                           {"Software", cfSoftware}, {"XON", cfNenhum},
                                                           {"RTS/CTS", cfNenhum},  {"", cfNenhum}};
  for (const auto& [t, esperado] : fluxos) EXPECT_EQ(ControleFluxoDoTexto(QString::fromUtf8(t)), esperado) << t;
}

TEST(ParametrizacaoTextos, SomenteDigitos) {
  // Everything but 0 to 9 is dropped, separators included, so "01.234,5" becomes 012345 and the
  // decimal place is lost. A sign goes too: "-12" gives 12.
  EXPECT_EQ(SomenteDigitos(QStringLiteral("S 01.234,5kg\r\n")), QStringLiteral("012345"));
  EXPECT_EQ(SomenteDigitos(QStringLiteral("-12")), QStringLiteral("12"));
  EXPECT_EQ(SomenteDigitos(QString::fromUtf8("٣x")), QString());  // other scripts' digits are not "0"-"9"
  EXPECT_EQ(SomenteDigitos(QString()), QString());
}

}  // namespace
