#include "labelling/u_impressaoetiquetas_leitura.h"

#include <cmath>
#include <initializer_list>
#include <optional>

#include "peripherals/u_codigobarras.h"
#include "peripherals/u_rotinabalanca.h"
#include "rtl/strings.h"

namespace labelling {

namespace {

const QString kMascaraLider = QStringLiteral("#000.000");
const QString kMascaraPeso = QStringLiteral("###0.000");

// 1-based position of sub in s; 0 when absent or when sub is empty.
int Pos(const QString& sub, const QString& s) {
  if (sub.isEmpty()) return 0;
  return static_cast<int>(s.indexOf(sub)) + 1;
}

// count characters of s from the 1-based index (an index below 1 reads from
// the start); empty when count is not positive or index is past the end.
QString Copy(const QString& s, int index, int count) { return peripherals::CortaCampo(s, index, count); }

// A weight as a scale writes it: blanks around a sign, digits and at most
// one "."; an exponent, a second point or any other character is no weight.
bool PesoEscrito(const QString& texto) {
  const QString t = rtl::Trim(texto);
  qsizetype i = t.startsWith(u'+') || t.startsWith(u'-') ? 1 : 0;
  bool digito = false;
  bool ponto = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= u'0' && c <= u'9') {
      digito = true;
    } else if (c == u'.' && !ponto) {
      ponto = true;
    } else {
      return false;
    }
  }
  return digito;
}

std::optional<double> Numero(const QString& texto) {
  double valor = 0.0;
  if (!PesoEscrito(texto) || !rtl::TryStrToFloat(texto, valor, SeparadoresLeitura())) return std::nullopt;
  return valor;
}

// Weight digits with implied decimals: the station's (the power in single
// precision, as the scale programs compute it), or two without a layout.
double Escala(double numero, const TParametrizacaoPeriferico& p, bool parametrizado) {
  if (!parametrizado) return numero / 100.0;
  const float potencia = std::pow(10.0f, static_cast<float>(p.NumeroDecimais));
  return numero / static_cast<double>(potencia);
}

bool SemProduto(const LeituraContexto& ctx) { return ctx.produto.isEmpty() || ctx.produto == u"-"; }

void Exibe(ResultadoLeitura& r, double peso, const LeituraContexto& ctx, EstadoLeitura& e,
           const QString& mascara) {
  MostraLeitura(r, peso, ctx, mascara);
  e.Peso_Gravar = r.pesoLiquido;
}

bool AbaixoDoLimite(double peso, const LeituraContexto& ctx) {
  return ctx.validaPesoMinimoMaximo && peso < ctx.limite_peso;
}

// An empty scale (or one below the product's limit) lets the next box in.
void Arma(double peso, const LeituraContexto& ctx, EstadoLeitura& e) {
  if (!e.Nova_Pesagem && (peso == 0 || AbaixoDoLimite(peso, ctx))) e.Nova_Pesagem = true;
}

void Aceita(ResultadoLeitura& r, const LeituraContexto& ctx, EstadoLeitura& e) {
  r.confirmacao = Confirmacao::Aceita;
  if (ctx.pesagemAutomatica) {
    e.Nova_Pesagem = false;
    r.pesagemAceita = true;
  }
}

void ReiniciaPar(EstadoLeitura& e) {
  e.contador2 = 0;
  e.nPeso1 = 1;
  e.nPeso2 = 2;
  e.nPeso3 = 3;
}

// TOLEDO, LIBRATEK and DIGITRON: a stable weight (already shown) enters the
// two-reading pair; two equal ones in a row are accepted.
void ParEstavel(ResultadoLeitura& r, double peso, const LeituraContexto& ctx, EstadoLeitura& e) {
  if (++e.contador2 >= 2) {
    e.nPeso2 = peso;
    e.contador2 = 0;
  } else {
    e.nPeso1 = peso;
  }
  const bool liquidoBaixo = r.pesoLiquido <= 1 && ctx.validaPesoMinimoMaximo;
  if (e.Nova_Pesagem && !liquidoBaixo && e.nPeso1 > 0 && e.nPeso1 == e.nPeso2)
    Aceita(r, ctx, e);
  else
    r.confirmacao = Confirmacao::Recusa;
}

// What a stable reading that re-arms does to the pair.
void ReiniciaSeVazia(double peso, const LeituraContexto& ctx, EstadoLeitura& e) {
  if (peso == 0 || AbaixoDoLimite(peso, ctx)) {
    e.Nova_Pesagem = true;
    ReiniciaPar(e);
  }
}

// TOLEDO, LIBRATEK and DIGITRON read nothing while weighing is off, and
// without a product they forget their readings.
bool NaoLe(const LeituraContexto& ctx, EstadoLeitura& e) {
  if (!ctx.pesagemAtiva) return true;
  if (!SemProduto(ctx)) return false;
  e.nPeso1 = e.nPeso2 = e.nPeso3 = 0;
  return true;
}

// A moving weight is refused; when it is a number it is shown and may arm.
void Oscilando(ResultadoLeitura& r, const std::optional<double>& peso, const LeituraContexto& ctx,
               EstadoLeitura& e) {
  r.confirmacao = Confirmacao::Recusa;
  if (!peso) return;
  Exibe(r, *peso, ctx, e, kMascaraPeso);
  Arma(*peso, ctx, e);
}

// A stable weight: an empty scale re-arms; a whole weight field is shown
// and, above zero, enters the pair.
void Estavel(ResultadoLeitura& r, double peso, bool completo, const LeituraContexto& ctx, EstadoLeitura& e) {
  ReiniciaSeVazia(peso, ctx, e);
  if (!completo) return;
  Exibe(r, peso, ctx, e, kMascaraPeso);
  if (peso > 0) ParEstavel(r, peso, ctx, e);
}

// LIDER and the scale file keep a ring of the last readings. Right after the
// scale file was switched on nothing counts until the scale is emptied to
// the product's limit; a reading below the limit (with validation) puts the
// button out and starts the ring again (1, 2, 3...: no two equal). Returns
// the weight as counted.
double ContaNoAnel(double peso, const LeituraContexto& ctx, EstadoLeitura& e, int& posicao,
                   std::initializer_list<double*> anel) {
  if (e.ligou == 1) {
    if (peso <= ctx.limite_peso)
      e.ligou = 0;
    else
      peso = 0;
  }
  if (ctx.limite_peso > peso && ctx.validaPesoMinimoMaximo) {
    e.habilita_botao = 0;
    posicao = 0;
    double valor = 1;
    for (double* leitura : anel) *leitura = valor++;
    return peso;
  }
  if (posicao < 0 || posicao >= static_cast<int>(anel.size())) posicao = 0;
  *anel.begin()[posicao] = peso;
  if (++posicao >= static_cast<int>(anel.size())) posicao = 0;
  return peso;
}

// --- frames, model by model -------------------------------------------------

struct FrameLider {
  bool lido = false;
  double peso = 0.0;
  bool oscilando = false;
};

FrameLider LeFrameLider(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  FrameLider f;
  const QString conteudo =
      parametrizado
          ? RetornaValor(CaractereDoCodigo(p.CaracterInicio), CaractereDoCodigo(p.CaracterFim), vString)
          : RetornaValor(QStringLiteral("\x02"), QStringLiteral("\x03"), vString);
  const QString osc = parametrizado ? p.CaracterOsc : QStringLiteral("I");
  if (conteudo.isEmpty()) return f;
  const QString status = conteudo.right(1);
  const QString texto = conteudo.left(conteudo.size() - 1);
  if (texto.isEmpty()) return f;
  const std::optional<double> peso = Numero(texto.trimmed());
  if (!peso) return f;
  f.lido = true;
  f.peso = *peso;
  f.oscilando = status == osc;
  return f;
}

// TOLEDO and LIBRATEK cut the line between the first start and the first end
// character, each in its own way; DIGITRON keeps the start character.
struct Delimitadores {
  int inicio = 0;
  int fim = 0;
};
Delimitadores Delimita(const QString& vString, const TParametrizacaoPeriferico& p) {
  return {Pos(CaractereDoCodigo(p.CaracterInicio), vString), Pos(CaractereDoCodigo(p.CaracterFim), vString)};
}

struct Leitura6 {
  bool achou = false;  // the flag character is in the line
  QString texto;       // the characters after it
  std::optional<double> peso;
};

struct FrameToledo {
  Leitura6 oscilando;
  Leitura6 estavel;
};

FrameToledo LeFrameToledo(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  FrameToledo f;
  const Delimitadores d = Delimita(vString, p);
  const QString linha = d.fim > d.inicio ? Copy(vString, d.inicio + 2, d.fim - d.inicio - 2) : QString();
  auto le = [&](const QString& marca) {
    Leitura6 l;
    const int pos = Pos(marca, linha);
    if (pos == 0) return l;
    l.achou = true;
    l.texto = Copy(linha, pos + 2, 6);
    if (const std::optional<double> n = Numero(l.texto)) l.peso = Escala(*n, p, parametrizado);
    return l;
  };
  f.oscilando = le(p.CaracterOsc);
  if (!linha.isEmpty()) f.estavel = le(p.CaracterEstab);
  return f;
}

struct FrameLibraTek {
  bool lido = false;  // a stable 25-character line with a number
  QString texto;
  double peso = 0.0;
};

FrameLibraTek LeFrameLibraTek(const QString& vString, const TParametrizacaoPeriferico& p,
                              bool parametrizado) {
  FrameLibraTek f;
  const Delimitadores d = Delimita(vString, p);
  const QString linha = d.fim > d.inicio ? Copy(vString, d.inicio + 1, d.fim - 2) : QString();
  if (linha.size() != 25 || Pos(p.CaracterEstab, linha) == 0) return f;
  f.texto = Copy(linha, 19, 7);
  const std::optional<double> n = Numero(f.texto);
  if (!n) return f;
  f.lido = true;
  f.peso = parametrizado ? *n : 0.0;
  return f;
}

struct FrameDigitron {
  QString linha;
  bool statusEstavel = false;  // the character at the stability position
  QString bruto;               // the weight field
  QString digitos;
  std::optional<double> peso;
};

FrameDigitron LeFrameDigitron(const QString& vString, const TParametrizacaoPeriferico& p,
                              bool parametrizado) {
  FrameDigitron f;
  const Delimitadores d = Delimita(vString, p);
  f.linha = d.fim > d.inicio ? Copy(vString, d.inicio, d.fim - 1) : QString();
  f.statusEstavel = Copy(f.linha, p.PosicoesInicioEstab, 1) == p.CaracterEstab;
  f.bruto = Copy(f.linha, p.PosicoesInicioPeso, p.TamanhoString);
  f.digitos = SomenteDigitos(f.bruto);
  if (const std::optional<double> n = PesoEscrito(f.bruto) ? Numero(f.digitos) : std::nullopt) {
    // The digits alone would turn a negative reading into a positive box.
    const double peso = Escala(*n, p, parametrizado);
    f.peso = f.bruto.contains(u'-') ? -peso : peso;
  }
  return f;
}

}  // namespace

QString CaractereDoCodigo(int codigo) {
  if (codigo <= 0 || codigo > 0xFFFF) return QString();
  return QString(QChar(static_cast<char16_t>(codigo)));
}

void MostraLeitura(ResultadoLeitura& r, double peso, const LeituraContexto& ctx, const QString& mascara) {
  r.exibir = true;
  r.pesoBruto = ctx.vUtilizaEmbalagemPlastica == 1 ? peso - ctx.p_tara + ctx.taraAgregada : peso;
  r.pesoLiquido = peso - ctx.p_tara;
  const rtl::FormatSettings fs = SeparadoresLeitura();
  r.textoBruto = rtl::FormatFloat(mascara, r.pesoBruto, fs);
  r.textoLiquido = rtl::FormatFloat(mascara, r.pesoLiquido, fs);
}

QString MascaraDoModelo(ModeloBalanca modelo) { return modelo == ModeloBalanca::Lider ? kMascaraLider : kMascaraPeso; }

rtl::FormatSettings SeparadoresLeitura() {
  rtl::FormatSettings fs = rtl::formatSettings();
  fs.decimalSeparator = u'.';
  fs.thousandSeparator = u',';
  return fs;
}

ModeloBalanca ModeloBalancaDoNome(const QString& nome) {
  const QString n = nome.trimmed().toUpper();
  if (n == u"LIDER") return ModeloBalanca::Lider;
  if (n == u"TOLEDO") return ModeloBalanca::Toledo;
  if (n == u"LIBRATEK") return ModeloBalanca::LibraTek;
  if (n == u"DIGITRON") return ModeloBalanca::Digitron;
  return ModeloBalanca::Desconhecido;
}

QString RetornaValor(const QString& cIni, const QString& cFim, const QString& sS) {
  if (cIni.isEmpty() || cFim.isEmpty()) return QString();
  QString resultado;
  QStringView resto(sS);
  for (;;) {
    const qsizetype ini = resto.indexOf(cIni);
    if (ini < 0) break;
    // With one character for both ends the end is the next one after the start.
    const qsizetype fim = cIni == cFim ? resto.indexOf(cFim, ini + cIni.size()) : resto.indexOf(cFim);
    if (fim < 0) break;
    if (fim > ini) resultado = resto.mid(ini + cIni.size(), fim - ini - cIni.size()).toString();
    resto = resto.mid(fim + cFim.size());
  }
  return resultado;
}

bool TestaReal(const QString& Linha, const rtl::FormatSettings& fs) {
  double valor = 0.0;
  return rtl::TryStrToFloat(Linha, valor, fs);
}

ResultadoLeitura LeituraLider(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& e) {
  ResultadoLeitura r;
  if (!ctx.pesagemAtiva) return r;
  const FrameLider f = LeFrameLider(vString, ctx.parametros, ctx.parametrizado);
  if (!f.lido) return r;
  const double peso = f.peso;
  Exibe(r, peso, ctx, e, kMascaraLider);
  Arma(peso, ctx, e);
  if (!ctx.detalhesAbertos || f.oscilando) {
    r.confirmacao = Confirmacao::Recusa;
    return r;
  }
  ContaNoAnel(peso, ctx, e, e.contador1, {&e.nPeso1, &e.nPeso2, &e.nPeso3, &e.npeso4});
  if (e.Nova_Pesagem && e.nPeso1 > 0 && e.nPeso1 == e.nPeso2 && e.nPeso2 == e.nPeso3 && e.nPeso3 == e.npeso4)
    Aceita(r, ctx, e);
  else
    r.confirmacao = Confirmacao::Recusa;
  return r;
}

ResultadoLeitura LeituraToledo(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& e) {
  ResultadoLeitura r;
  if (NaoLe(ctx, e)) return r;
  const FrameToledo f = LeFrameToledo(vString, ctx.parametros, ctx.parametrizado);
  if (f.oscilando.achou) Oscilando(r, f.oscilando.peso, ctx, e);
  // A stable mark without a number is no reading.
  if (!f.estavel.achou || !f.estavel.peso) return r;
  Estavel(r, *f.estavel.peso, f.estavel.texto.size() == 6, ctx, e);
  return r;
}

ResultadoLeitura LeituraLibraTek(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& e) {
  ResultadoLeitura r;
  if (NaoLe(ctx, e)) return r;
  const FrameLibraTek f = LeFrameLibraTek(vString, ctx.parametros, ctx.parametrizado);
  if (!f.lido) return r;
  Estavel(r, f.peso, true, ctx, e);
  if (f.peso <= 0) r.confirmacao = Confirmacao::Recusa;
  return r;
}

ResultadoLeitura LeituraDigitron(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& e) {
  ResultadoLeitura r;
  if (NaoLe(ctx, e)) return r;
  const FrameDigitron f = LeFrameDigitron(vString, ctx.parametros, ctx.parametrizado);
  if (!f.statusEstavel) Oscilando(r, f.peso, ctx, e);
  if (f.linha.isEmpty() || Pos(ctx.parametros.CaracterEstab, f.linha) == 0 || !f.peso) return r;
  Estavel(r, *f.peso, f.bruto.size() == ctx.parametros.TamanhoString, ctx, e);
  return r;
}

ResultadoLeitura LeituraGenerica(const QString& vString, const LeituraContexto& ctx, EstadoLeitura& e,
                                 peripherals::TBalanca& objBalanca) {
  ResultadoLeitura r;
  if (!ctx.pesagemAtiva) return r;
  objBalanca.processarString(rtl::Variant(vString));
  const double peso = objBalanca.FPeso;
  if (objBalanca.FPesoEstavel) {
    Exibe(r, peso, ctx, e, kMascaraPeso);
    if (peso <= 0) return r;
    if (e.Nova_Pesagem && !(r.pesoLiquido <= 0 && ctx.validaPesoMinimoMaximo))
      Aceita(r, ctx, e);
    else
      r.confirmacao = Confirmacao::Recusa;
    return r;
  }
  r.confirmacao = Confirmacao::Recusa;
  Exibe(r, peso, ctx, e, kMascaraPeso);
  if (!e.Nova_Pesagem && (peso == 0 || !ctx.detalhesAbertos || peso <= ctx.limite_peso))
    e.Nova_Pesagem = true;
  return r;
}

ResultadoLeitura LeituraBalanca(const QString& nomeModelo, const QString& vString, const LeituraContexto& ctx,
                                EstadoLeitura& estado, peripherals::TBalanca& objBalanca) {
  if (ctx.parametros.TipoRotinaBalanca == u"G") return LeituraGenerica(vString, ctx, estado, objBalanca);
  switch (ModeloBalancaDoNome(nomeModelo)) {
    case ModeloBalanca::Lider:
      return LeituraLider(vString, ctx, estado);
    case ModeloBalanca::Toledo:
      return LeituraToledo(vString, ctx, estado);
    case ModeloBalanca::LibraTek:
      return LeituraLibraTek(vString, ctx, estado);
    case ModeloBalanca::Digitron:
      return LeituraDigitron(vString, ctx, estado);
    case ModeloBalanca::Desconhecido:
      break;
  }
  return ResultadoLeitura();
}

void ConfiguraBalanca(const TParametrizacaoPeriferico& p, peripherals::TBalanca& b) {
  b.FPosicaoCaracterEstabilizacao = p.PosicoesInicioEstab;
  b.FCaracterPesoEstavel = p.CaracterEstab;
  b.FPosicaoInicioPeso = p.PosicoesInicioPeso;
  b.FTamanhoPeso = p.TamanhoString;
  b.FCasasDecimaisPeso = p.NumeroDecimais;
  b.FUtilizaEstabilizacaoBalanca = p.UtilizaEstabilizacaoBalanca;
  b.FQuantidadeVerificacoesPeso = p.QuantidadeVerificacaoPeso;
  b.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
  b.FTamanhoBuffer = p.TamanhoBuffer;
  b.FCaracterInicioString = p.CaracterInicio;
}

QuadroBalanca QuadroLider(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  const FrameLider f = LeFrameLider(vString, p, parametrizado);
  return {f.lido, f.peso, f.lido && !f.oscilando};
}

QuadroBalanca QuadroToledo(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  const FrameToledo f = LeFrameToledo(vString, p, parametrizado);
  if (f.estavel.peso && f.estavel.texto.size() == 6) return {true, *f.estavel.peso, true};
  if (f.oscilando.peso) return {true, *f.oscilando.peso, false};
  return {};
}

QuadroBalanca QuadroLibraTek(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  const FrameLibraTek f = LeFrameLibraTek(vString, p, parametrizado);
  return {f.lido, f.peso, f.lido};
}

QuadroBalanca QuadroDigitron(const QString& vString, const TParametrizacaoPeriferico& p, bool parametrizado) {
  const FrameDigitron f = LeFrameDigitron(vString, p, parametrizado);
  if (!f.peso) return {};
  if (f.statusEstavel) {
    if (f.bruto.size() != p.TamanhoString) return {};
    return {true, *f.peso, true};
  }
  return {true, *f.peso, false};
}

void LigaArquivoBalanca(EstadoLeitura& e) {
  e.ligou = 1;
  e.contador = 0;
  e.nPeso1 = 1;
  e.nPeso2 = 2;
  e.nPeso3 = 3;
  e.habilita_botao = 0;
}

ResultadoArquivo LeituraArquivoBalanca(const QString& linha, const QString& nomeModelo, const QString& origem,
                                       const LeituraContexto& ctx, EstadoLeitura& e) {
  ResultadoArquivo r;
  const QString modelo = nomeModelo.trimmed().toUpper();
  std::optional<double> lido;
  if (modelo == u"TOLEDO") {
    if (const std::optional<double> n = Numero(Copy(linha, 4, 6)))
      lido = *n / (origem == u"T" ? 10.0 : 100.0);
  } else if (modelo == u"LIDER" || modelo == u"DIGITRON") {
    lido = Numero(Copy(linha, 1, 8));
  } else {
    lido = e.nPeso;
  }
  if (!lido) return r;  // the screen deletes the file and waits for the next one
  r.lido = true;
  double peso = *lido;
  e.nPeso = peso;
  if (ctx.detalhesAbertos) {
    if (e.ligou == 1) e.contador_botao = 0;
    peso = ContaNoAnel(peso, ctx, e, e.contador, {&e.nPeso1, &e.nPeso2, &e.nPeso3});
  }
  r.peso = peso;
  r.textoBruto = rtl::FormatFloat(kMascaraPeso, peso, SeparadoresLeitura());
  // The difference is compared exactly, in the precision the scale programs
  // use. An empty scale reads the same zero every time: never a box.
  const long double diferenca =
      std::fabs(static_cast<long double>(e.nPeso1) - static_cast<long double>(e.nPeso3));
  const bool estavel = peso > 0 && (e.nPeso1 == e.nPeso3 || diferenca == 0.1L);
  if (estavel) {
    e.habilita_botao = 1;
    r.confirmacao = Confirmacao::Aceita;
    r.pesagemAceita = true;
  } else {
    e.habilita_botao = 0;
    r.confirmacao = Confirmacao::Recusa;
  }
  return r;
}

double PesoLiquidoArquivo(double peso, double taraExibida) { return (peso <= 0 ? 0.0 : peso) - taraExibida; }

bool PesoPadraoAutomatico(bool detalhesAbertos, int PERMITE_PESO_PADRAO, const QString& TIPO_PESO_PADRAO,
                          int loteSobra) {
  return detalhesAbertos && PERMITE_PESO_PADRAO == 1 && TIPO_PESO_PADRAO == u"A" && loteSobra == 1;
}

}  // namespace labelling
