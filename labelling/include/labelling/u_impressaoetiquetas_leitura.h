#pragma once
// The label screen's scale readings, one frame (or one scale-file line) at a
// time, as functions of the received text, the screen's settings and the
// reading state they carry between frames. No widget, no port: the screen
// copies its fields into LeituraContexto, keeps an EstadoLeitura for its life
// and applies each ResultadoLeitura to its labels, LED and confirm button.
#include <QString>

#include "peripherals/u_parametrizacaoperiferico.h"
#include "rtl/format.h"

namespace peripherals {
class TBalanca;
}

namespace labelling {

// What the screen knows when a frame arrives.
struct LeituraContexto {
  TParametrizacaoPeriferico parametros;  // the active scale item's
  bool pesagemAtiva = false;
  bool parametrizado = false;
  bool detalhesAbertos = false;  // Q_DetalhesProduto is open
  QString produto;               // Label5: empty or "-" means no product
  double limite_peso = 0.0;
  bool validaPesoMinimoMaximo = false;
  double p_tara = 0.0;
  double taraAgregada = 0.0;
  double vUtilizaEmbalagemPlastica = 0.0;
  bool pesagemAutomatica = false;  // CheckBox2
};

// Fields of the screen the readings carry from frame to frame.
struct EstadoLeitura {
  bool Nova_Pesagem = false;
  double ligou = 0.0;
  int contador1 = 0;
  int contador2 = 0;
  int contador = 0;
  double nPeso = 0.0;
  double nPeso1 = 1.0;
  double nPeso2 = 2.0;
  double nPeso3 = 3.0;
  double npeso4 = 4.0;
  double Peso_Gravar = 0.0;
  int habilita_botao = 0;
  int contador_botao = 0;
};

enum class Confirmacao {
  Nenhuma,  // LED and button stay as they are
  Aceita,   // LED on, BitBtn3 enabled
  Recusa,   // LED off, BitBtn3 disabled
};

struct ResultadoLeitura {
  bool exibir = false;  // show the weights below; otherwise the display keeps its values
  double pesoBruto = 0.0;
  double pesoLiquido = 0.0;
  QString textoBruto;    // lblPesoBruto
  QString textoLiquido;  // lblPesoLiq
  Confirmacao confirmacao = Confirmacao::Nenhuma;
  // An accepted weight with "&Pesagem Automática": Nova_Pesagem was cleared
  // and the screen runs PesagemAceita.
  bool pesagemAceita = false;
};

// The models the serial and TCP paths know, by NOME_MODELO_BALANCA.
enum class ModeloBalanca { Desconhecido, Lider, Toledo, LibraTek, Digitron };
// Trimmed and upper-cased; any other name gives Desconhecido (no weight).
ModeloBalanca ModeloBalancaDoNome(const QString& nome);

// The character of a station's code (CaracterInicio, CaracterFim); code 0
// is no character.
QString CaractereDoCodigo(int codigo);

// A reading's gross and net as the display shows them under the context's
// tare (the plastic packaging's gross less the tare plus its aggregate).
void MostraLeitura(ResultadoLeitura& r, double peso, const LeituraContexto& ctx, const QString& mascara);
// The display's mask for a model's weights.
QString MascaraDoModelo(ModeloBalanca modelo);

// The decimal separator the screen sets process-wide while it lives.
rtl::FormatSettings SeparadoresLeitura();

// The text between the last complete pair of cIni ... cFim in sS; empty
// when there is none (or a delimiter is empty).
QString RetornaValor(const QString& cIni, const QString& cFim, const QString& sS);
// The text converts to a number under the given settings.
bool TestaReal(const QString& Linha, const rtl::FormatSettings& fs = rtl::formatSettings());

// One frame of each model. All return at once while pesagemAtiva is false.
ResultadoLeitura LeituraLider(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& estado);
ResultadoLeitura LeituraToledo(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& estado);
ResultadoLeitura LeituraLibraTek(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& estado);
ResultadoLeitura LeituraDigitron(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& estado);
// The screen waits TempoEspera before the call. TBalanca never throws; the
// screen still reports anything else that fails with kErroPesagemGenerica.
ResultadoLeitura LeituraGenerica(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& estado,
                                 peripherals::TBalanca& objBalanca);
// The dispatch of a serial packet or TCP frame by model (generic when
// TipoRotinaBalanca is "G"); an unknown model gives nothing.
ResultadoLeitura LeituraBalanca(const QString& nomeModelo, const QString& vString, const LeituraContexto& ctx,
                                EstadoLeitura& estado, peripherals::TBalanca& objBalanca);

inline const QString kErroPesagemGenerica = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:");

// Copies the station's generic frame layout into the screen's parser.
void ConfiguraBalanca(const TParametrizacaoPeriferico& parametros, peripherals::TBalanca& objBalanca);

// What each model's frame holds, without the screen's state: the weight and
// whether the scale called it stable. lido is false for a frame the reading
// ignores (no delimiters, no number, a LIBRATEK line that is not stable).
struct QuadroBalanca {
  bool lido = false;
  double peso = 0.0;
  bool estavel = false;
};
QuadroBalanca QuadroLider(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado);
QuadroBalanca QuadroToledo(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado);
QuadroBalanca QuadroLibraTek(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado);
QuadroBalanca QuadroDigitron(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado);

// The scale file's first line (Timer2Timer, after the screen checked the
// product code and the file). origem is the line's process letter. The
// weight shown is pesoBruto; the net needs the tare the screen shows after
// its tare update: PesoLiquidoArquivo. The screen deletes the file after
// the call, also when lido is false (a line it cannot use).
struct ResultadoArquivo {
  bool lido = false;
  double peso = 0.0;  // lblPesoBruto, "###0.000"
  QString textoBruto;
  Confirmacao confirmacao = Confirmacao::Nenhuma;
  bool pesagemAceita = false;  // stable: the screen runs PesagemAceita
};
ResultadoArquivo LeituraArquivoBalanca(const QString& linha, const QString& nomeModelo, const QString& origem,
                                       const LeituraContexto& ctx, EstadoLeitura& estado);
double PesoLiquidoArquivo(double peso, double taraExibida);
// Liga (the scale-file switch turned on): the state it resets.
void LigaArquivoBalanca(EstadoLeitura& estado);

// The product is weighed with its standard weight without asking.
bool PesoPadraoAutomatico(bool detalhesAbertos, int PERMITE_PESO_PADRAO, const QString& TIPO_PESO_PADRAO,
                          int loteSobra);

}  // namespace labelling
