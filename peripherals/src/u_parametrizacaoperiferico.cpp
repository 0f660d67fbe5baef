/*
 * Loads the settings of a weighing station's devices (scale, readers, pH meter, classification
 * equipment, printers) into one TParametrizacaoPeriferico. The column lists decide which table
 * wins for each setting, textoDaConsulta turns them into a single query, and preencher copies the
 * first row through Linha into the structure. The three CarregarParametrizacaoPeriferico overloads
 * end in the one that takes a database. A setting therefore needs its column in one list and its
 * assignment in preencher, under the same name.
 */
#include "peripherals/u_parametrizacaoperiferico.h"

#include <memory>

#include "db/database.h"
#include "frame/u_kovar.h"

namespace {

// Upper-cased the Unicode way, after composing accents ("i" + U+0301 is "í").
QString maiusculo(const QString& texto) { return texto.normalized(QString::NormalizationForm_C).toUpper(); }

// The item's value when set, else the station's.
const char* const kItemOuEstacao[] = {
    "ARMAZENA_BUFFER", "PORTA", "SLEEP", "CARACTER_ESTAB", "CARACTER_ZERADA", "MASCARA_STRING_PESO",
    "UTILIZA_ESTABILIZACAO_BALANCA", "TAMANHO_STRING", "NUMERO_DECIMAIS", "INICIO_STRING", "FIM_STRING",
    "POSICOES_PESO", "POSICOES_ESTAB", "QUANTIDADE_VERIFICACAO_PESO", "VARIACAO_VERIFICACAO_PESO", "BITS_SEGUNDOS",
    "BITS_DADOS", "BITS_PARADA", "PARIDADE", "CONTROLE_FLUXO", "INTERVALO_PESO"};

// The item's value when set, else the model's.
const char* const kItemOuModelo[] = {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM", "TAMANHO_SEQ_PESAGEM"};

// Taken from the scale item alone, with no fallback: for a station without an item these columns
// come back null.
const char* const kItem[] = {"TAMANHO_BUFFER", "COMANDO_LEITURA_BALANCA", "PROTOCOLO_CAPTURA_PESO", "COMUNICACAO",
                             "IP", "IP_PORTA", "DETECTAR_PORTA_SERIAL", "ID_PARAMETRO_BALANCA_ITEM"};

// Taken from the station alone, even when an item is chosen. A name must stand in only one of the
// four lists, or the result would hold two columns called the same.
const char* const kEstacao[] = {
    "ID_PARAMETRO_BALANCA", "UTILIZA_ESTABILIZACAO_BALANCAO", "PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR",
    "STRING_FIM_LEITOR", "BITS_SEGUNDOS_LEITOR", "BITS_DADOS_LEITOR", "BITS_PARADA_LEITOR", "PARIDADE_LEITOR",
    "CONTROLE_FLUXO_LEITOR", "ENVIAR_FEEDBACK_LEITOR_SERIAL", "ATIVA_LEITOR_2", "PORTA_LEITOR_2", "TIPO_LEITOR_2",
    "STRING_INICIO_LEITOR_2", "STRING_FIM_LEITOR_2", "BITS_SEGUNDOS_LEITOR_2", "BITS_DADOS_LEITOR_2",
    "BITS_PARADA_LEITOR_2", "PARIDADE_LEITOR_2", "CONTROLE_FLUXO_LEITOR_2", "ENV_FEEDBACK_LEITOR_SERIAL_2",
    "PORTA_LEITOR_PH", "TIPO_LEITOR_PH", "BITS_SEGUNDOS_LEITOR_PH", "BITS_DADOS_LEITOR_PH", "BITS_PARADA_LEITOR_PH",
    "PARIDADE_LEITOR_PH", "CONTROLE_FLUXO_LEITOR_PH", "UTILIZA_LEITOR_PH", "STRING_INICIO_LEITOR_PH",
    "STRING_FIM_LEITOR_PH", "TAMANHO_MEDICAO_PH", "POSICAO_INICIO_MEDICAO_PH", "NUMERO_DECIMAIS_MEDICAO_PH",
    "USA_SPOOL_IMPRESSAO_ETIQUETA", "TERMINAL_SEM_PORTA_SERIAL", "UTILIZA_RFID", "EQUIP_CLAS_CONFIRMACAO_AUTO",
    "EQUIP_CLAS_CARC_INI_STR", "EQUIP_CLAS_CARC_FIM_STR", "EQUIP_CLAS_PORTA", "EQUIP_CLAS_BITS_SEGUNDOS",
    "EQUIP_CLAS_BITS_DADOS", "EQUIP_CLAS_BITS_PARADA", "EQUIP_CLAS_PARIDADE", "EQUIP_CLAS_CONTROLE_FLUXO",
    "EQUIP_CLAS_INICIO_TOUCINHO", "EQUIP_CLAS_TAMANHO_TOUCINHO", "EQUIP_CLAS_INICIO_LOMBO",
    "EQUIP_CLAS_TAMANHO_LOMBO", "EQUIP_CLAS_INICIO_PCM", "EQUIP_CLAS_TAMANHO_PCM", "TROCAR_PROD_BALANCA_ZERADA",
    "PORTA_IMPRESSORA_1", "PORTA_IMPRESSORA_2", "TERMINAL_DIF"};

// Builds the query for one chosen item (porItem) or for the station's default. The outer joins
// keep a station that has no item, or an item without a model, and the COALESCE columns then fall
// back to the next table. ITEM_BALANCA exists as a parameter only in the porItem form, so the
// caller must bind it under the same condition.
QString textoDaConsulta(bool porItem) {
  QStringList colunas;
  // The model's name comes first, then the one typed on the station; without a model the routine
  // is 'G'.
  colunas << QStringLiteral("COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA")
          << QStringLiteral("COALESCE(B.ROTINA, 'G') ROTINA");
  // Both %1 marks take the same name, so "PORTA" gives COALESCE(PBI.PORTA, P.PORTA) PORTA. The
  // alias keeps the plain name by which Linha finds the column. Only null falls back: a 0 stored
  // on the item wins over the station's value.
  for (const char* c : kItemOuEstacao) colunas << QStringLiteral("COALESCE(PBI.%1, P.%1) %1").arg(QLatin1String(c));
  for (const char* c : kItemOuModelo) colunas << QStringLiteral("COALESCE(PBI.%1, B.%1) %1").arg(QLatin1String(c));
  for (const char* c : kItem) colunas << QStringLiteral("PBI.%1").arg(QLatin1String(c));
  for (const char* c : kEstacao) colunas << QStringLiteral("P.%1").arg(QLatin1String(c));
  return QStringLiteral("SELECT /*ROTINASBALANCA*/\n  ") + colunas.join(QStringLiteral(",\n  ")) +
         QStringLiteral(
             "\nFROM KOVAR_PCP.PARAMETRO_BALANCA P\n"
             "LEFT JOIN KOVAR_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA\n"
             "LEFT JOIN KOVAR_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA\n"
             "WHERE P.ESTACAO = :NOME_ESTACAO\n"
             "  AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n") +
         (porItem ? QStringLiteral("  AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA\n")
                  : QStringLiteral("  AND COALESCE(PBI.PADRAO, 1) = 1\n")) +
         // Of two default items the first one counts; the order makes "first" the same every time.
         QStringLiteral("ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM");
}

// Reads the query's current row by column name and converts it to the types of the structure. It
// holds a reference only, so the query must stay open and outlive it.
class Linha {
 public:
  explicit Linha(const db::Query& q) : q_(q) {}
  QString texto(const char* c) const { return q_.FieldByName(QLatin1String(c)).AsString(); }
  QString maiusc(const char* c) const { return maiusculo(texto(c)); }
  // Gives at most one character, and an empty string when the column has no text.
  QString primeiro(const char* c) const { return texto(c).left(1); }
  int inteiro(const char* c) const { return static_cast<int>(q_.FieldByName(QLatin1String(c)).AsInteger()); }
  double real(const char* c) const { return q_.FieldByName(QLatin1String(c)).AsFloat(); }
  // True for exactly 1; null, 0 and any other number such as 2 are false.
  bool um(const char* c) const {
    const db::Field f = q_.FieldByName(QLatin1String(c));
    return !f.IsNull() && f.AsFloat() == 1.0;
  }
  TParidadePeriferico paridade(const char* c) const { return ParidadeDoTexto(texto(c)); }
  TControleFluxo fluxo(const char* c) const { return ControleFluxoDoTexto(texto(c)); }

 private:
  const db::Query& q_;
};

// Expects a query standing on a row. Ports and the model's name and routine are mostly upper-cased
// for later comparison, while masks, delimiters and reader types keep the case in which they were
// stored.
void preencher(const Linha& l, TParametrizacaoPeriferico& p) {
  // Set only here, so it tells the caller that a row was found for the station.
  p.Parametrizado = true;
  p.ArmazenaBuffer = l.um("ARMAZENA_BUFFER");
  p.Balanca = l.maiusc("NOME_MODELO_BALANCA");
  p.TipoRotinaBalanca = l.maiusc("ROTINA");
  p.PortaComunicacao = l.maiusc("PORTA");
  p.TempoEspera = l.inteiro("SLEEP");
  p.CaracterEstab = l.primeiro("CARACTER_ESTAB");
  p.CaracterOsc = l.primeiro("CARACTER_ZERADA");
  p.MascaraStringPeso = l.texto("MASCARA_STRING_PESO");
  p.UtilizaEstabilizacaoBalanca = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
  p.UtilizaEstabilizacaoBalancao = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
  p.TamanhoBuffer = l.inteiro("TAMANHO_BUFFER");
  p.TamanhoString = l.inteiro("TAMANHO_STRING");
  p.NumeroDecimais = l.inteiro("NUMERO_DECIMAIS");
  p.CaracterInicio = l.inteiro("INICIO_STRING");
  p.CaracterFim = l.inteiro("FIM_STRING");
  p.PosicoesInicioPeso = l.inteiro("POSICOES_PESO");
  p.PosicoesInicioEstab = l.inteiro("POSICOES_ESTAB");
  p.QuantidadeVerificacaoPeso = l.inteiro("QUANTIDADE_VERIFICACAO_PESO");
  p.VariacaoVerificacaoPeso = l.inteiro("VARIACAO_VERIFICACAO_PESO");
  p.BitsSegundos = l.inteiro("BITS_SEGUNDOS");
  p.BitsDados = l.inteiro("BITS_DADOS");
  // Read as a real number because stop bits can be 1.5, which an integer would cut to 1.
  p.BitsParada = l.real("BITS_PARADA");
  p.Paridade = l.paridade("PARIDADE");
  p.ControleFluxo = l.fluxo("CONTROLE_FLUXO");
  p.IntervaloPeso = l.inteiro("INTERVALO_PESO");
  p.PortaComunicacaoLeitor = l.maiusc("PORTA_LEITOR");
  p.TipoLeitor = l.texto("TIPO_LEITOR");
  p.StringInicioLeitor = l.texto("STRING_INICIO_LEITOR");
  p.StringFimLeitor = l.texto("STRING_FIM_LEITOR");
  p.BitsSegundosLeitor = l.inteiro("BITS_SEGUNDOS_LEITOR");
  p.BitsDadosLeitor = l.inteiro("BITS_DADOS_LEITOR");
  p.BitsParadaLeitor = l.real("BITS_PARADA_LEITOR");
  p.ParidadeLeitor = l.paridade("PARIDADE_LEITOR");
  p.ControleFluxoLeitor = l.fluxo("CONTROLE_FLUXO_LEITOR");
  p.EnviarFeedBackLeitorSerial = l.inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
  p.FormaEnvioPeso = l.inteiro("FORMA_ENVIO_PESO");
  p.PosicaoInicioIndicadorPesagem = l.inteiro("POSICAO_INICIO_SEQ_PESAGEM");
  p.TamanhoIndicadorPesagem = l.inteiro("TAMANHO_SEQ_PESAGEM");
  p.AtivaLeitor2 = l.inteiro("ATIVA_LEITOR_2");
  p.PortaComunicacaoLeitor2 = l.maiusc("PORTA_LEITOR_2");
  p.TipoLeitor2 = l.texto("TIPO_LEITOR_2");
  p.StringInicioLeitor2 = l.texto("STRING_INICIO_LEITOR_2");
  p.StringFimLeitor2 = l.texto("STRING_FIM_LEITOR_2");
  p.BitsSegundosLeitor2 = l.inteiro("BITS_SEGUNDOS_LEITOR_2");
  p.BitsDadosLeitor2 = l.inteiro("BITS_DADOS_LEITOR_2");
  p.BitsParadaLeitor2 = l.real("BITS_PARADA_LEITOR_2");
  p.ParidadeLeitor2 = l.paridade("PARIDADE_LEITOR_2");
  p.ControleFluxoLeitor2 = l.fluxo("CONTROLE_FLUXO_LEITOR_2");
  p.EnviarFeedBackLeitorSerial2 = l.inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
  p.PortaComunicacaoLeitorPH = l.maiusc("PORTA_LEITOR_PH");
  p.TipoLeitorPH = l.texto("TIPO_LEITOR_PH");
  p.BitsSegundosLeitorPH = l.inteiro("BITS_SEGUNDOS_LEITOR_PH");
  p.BitsDadosLeitorPH = l.inteiro("BITS_DADOS_LEITOR_PH");
  p.BitsParadaLeitorPH = l.real("BITS_PARADA_LEITOR_PH");
  p.ParidadeLeitorPH = l.paridade("PARIDADE_LEITOR_PH");
  p.ControleFluxoLeitorPH = l.fluxo("CONTROLE_FLUXO_LEITOR_PH");
  p.TerminalPossuiLeitorPH = l.inteiro("UTILIZA_LEITOR_PH");
  p.StringInicioLeitorPH = l.texto("STRING_INICIO_LEITOR_PH");
  p.StringFimLeitorPH = l.texto("STRING_FIM_LEITOR_PH");
  p.TamanhoMedicaoPH = l.inteiro("TAMANHO_MEDICAO_PH");
  p.PosicaoInicioMedicaoPH = l.inteiro("POSICAO_INICIO_MEDICAO_PH");
  p.NumeroDecimaisMedicaoPH = l.inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
  p.UsaSpoolImpressaoEtiqueta = l.um("USA_SPOOL_IMPRESSAO_ETIQUETA");
  p.TerminalSemPortaSerial = l.inteiro("TERMINAL_SEM_PORTA_SERIAL");
  p.utilizaRFID = l.inteiro("UTILIZA_RFID");
  p.EquipClasConfirmacaoAuto = l.um("EQUIP_CLAS_CONFIRMACAO_AUTO");
  p.EquipClasCarcIniStr = l.texto("EQUIP_CLAS_CARC_INI_STR");
  p.EquipClasCarcFimStr = l.texto("EQUIP_CLAS_CARC_FIM_STR");
  p.EquipClasPortaComunicacao = l.maiusc("EQUIP_CLAS_PORTA");
  p.EquipClasBitsSegundos = l.inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
  p.EquipClasBitsDados = l.inteiro("EQUIP_CLAS_BITS_DADOS");
  p.EquipClasBitsParada = l.inteiro("EQUIP_CLAS_BITS_PARADA");
  p.EquipClasParidade = l.paridade("EQUIP_CLAS_PARIDADE");
  p.EquipClasControleFluxo = l.fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
  p.PosicaoInicialToucinho = l.inteiro("EQUIP_CLAS_INICIO_TOUCINHO");
  p.TamanhoToucinho = l.inteiro("EQUIP_CLAS_TAMANHO_TOUCINHO");
  p.PosicaoInicialLombo = l.inteiro("EQUIP_CLAS_INICIO_LOMBO");
  p.TamanhoLombo = l.inteiro("EQUIP_CLAS_TAMANHO_LOMBO");
  p.PosicaoCarneMagra = l.inteiro("EQUIP_CLAS_INICIO_PCM");
  p.TamanhoCarneMagra = l.inteiro("EQUIP_CLAS_TAMANHO_PCM");
  p.ComandoLeituraPrix = l.inteiro("COMANDO_LEITURA_BALANCA");
  p.protocoloBalancaPrix = l.inteiro("PROTOCOLO_CAPTURA_PESO");
  p.trocarProdBalancaZerada = l.inteiro("TROCAR_PROD_BALANCA_ZERADA");
  // The same column also fills protocoloBalancaPrix above, so the two fields hold equal values
  // after loading.
  p.protocoloCapturaPeso = l.inteiro("PROTOCOLO_CAPTURA_PESO");
  // The printer ports keep their stored case, unlike the ports read with maiusc.
  p.portaImpressora1 = l.texto("PORTA_IMPRESSORA_1");
  p.portaImpressora2 = l.texto("PORTA_IMPRESSORA_2");
  p.balancaComunicacao = l.texto("COMUNICACAO");
  p.balancaIP = l.texto("IP");
  p.balancaIpPorta = l.inteiro("IP_PORTA");
  p.terminalDIF = l.inteiro("TERMINAL_DIF");
  p.detectar_porta_serial = l.inteiro("DETECTAR_PORTA_SERIAL");
  p.id_parametro_balanca_item = l.real("ID_PARAMETRO_BALANCA_ITEM");
  p.id_parametro_balanca = l.real("ID_PARAMETRO_BALANCA");
}

}  // namespace

// Compares without regard to case or to how the accent is encoded. Text that matches none of the
// names, empty text included, gives ppEspaco and not ppNenhum, so "no parity" has to be stored as
// "NENHUM".
TParidadePeriferico ParidadeDoTexto(const QString& texto) {
  const QString t = maiusculo(texto);
  if (t == QLatin1String("NENHUM")) return ppNenhum;
  if (t == QLatin1String("PAR")) return ppPar;
  // The accented letter needs a UTF-16 literal; QLatin1String would take its UTF-8 bytes for two
  // characters. "ímpar" typed with a separate accent is composed first and matches too.
  if (t == QStringLiteral("ÍMPAR")) return ppImpar;
  if (t == QLatin1String("MARCA")) return ppMarca;
  return ppEspaco;
}

// Here the fallback is no control: empty or unknown text gives cfNenhum.
TControleFluxo ControleFluxoDoTexto(const QString& texto) {
  const QString t = maiusculo(texto);
  if (t == QLatin1String("HARDWARE")) return cfHardware;
  if (t == QLatin1String("SOFTWARE")) return cfSoftware;
  return cfNenhum;
}

// An itemBalanca of 0 asks for the station's default item, any other value for that item of that
// station and company. A station that is not found is no error: the structure is left at its
// defaults.
void CarregarParametrizacaoPeriferico(db::Database& banco, int codigoEmpresa, const QString& estacao,
                                      int itemBalanca, TParametrizacaoPeriferico& parametros) {
  // Cleared first, so values of an earlier station cannot survive when no row is found or the
  // query fails.
  parametros = TParametrizacaoPeriferico{};
  db::Query q(banco);
  q.setSQL(textoDaConsulta(itemBalanca != 0));
  q.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
  q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
  // Same test as for the query text above; the default form has no such parameter to bind.
  if (itemBalanca != 0) q.ParamByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
  q.Open();
  // Only the first row is used, even when several items count as default. An item with a null
  // PADRAO counts as one, since the query reads that null as 1.
  if (q.Eof()) return;
  preencher(Linha(q), parametros);
}

void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao, int itemBalanca,
                                      TParametrizacaoPeriferico& parametros) {
  // The other overload clears it again, but this one also covers a failure while the database is
  // being looked up.
  parametros = TParametrizacaoPeriferico{};
  db::Database* banco = FindDatabase(QStringLiteral("Data_Base"));
  // Uses the database registered as "Data_Base" when there is one, otherwise the library's own.
  CarregarParametrizacaoPeriferico(banco ? *banco : BancoDaBiblioteca(), codigoEmpresa, estacao, itemBalanca,
                                   parametros);
}

// For callers that do not choose an item: 0 stands for the default one.
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao,
                                      TParametrizacaoPeriferico& parametros) {
  CarregarParametrizacaoPeriferico(codigoEmpresa, estacao, 0, parametros);
}

// Keeps the ASCII digits in their order, so "COM12" gives "12" and a text without digits gives an
// empty string. QChar::isDigit would also let through the digits of other scripts.
QString SomenteDigitos(const QString& texto) {
  QString r;
  for (const QChar c : texto)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
  return r;
}
