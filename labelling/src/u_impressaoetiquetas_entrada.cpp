/*
 * Holds the label screen's rules that need no form or database: cutting scanned codes into fields,
 * collecting a code key by key, and choosing piece counts, weight windows and the production day.
 * The functions keep no state; the key capture changes only the variables its caller passes in.
 * Positions in codes count from 1.
 */
#include "labelling/u_impressaoetiquetas_entrada.h"

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace labelling {

namespace {

// len characters from the 1-based position, as the screens cut codes.
QString Corta(const QString& s, int posicao, int len = -1) { return s.mid(posicao - 1, len); }

// Text that is not a number, including a piece cut short by a brief code, is left to StrToInt to
// reject.
std::int64_t Inteiro(const QString& s, int posicao, int len) { return rtl::StrToInt(Corta(s, posicao, len)); }

}  // namespace

bool EhCodigoPorcionado(const QString& entrada) { return entrada.startsWith(u'F'); }

bool PorcionadoCompleto(const QString& codigo) { return codigo.size() >= kTamanhoPorcionado; }

// Reads 32 characters: product, gross and net weight in thousandths, pieces, then day, month and
// year. Weight digits 001250 give 1.25. Check the length first.
TEtiquetaPorcionado DecodificaPorcionado(const QString& codigo) {
  TEtiquetaPorcionado e;
  e.codigoProduto = static_cast<int>(Inteiro(codigo, 2, 8));
  e.pesoBruto = static_cast<double>(Inteiro(codigo, 10, 6)) / 1000.0;
  e.pesoLiquido = static_cast<double>(Inteiro(codigo, 16, 6)) / 1000.0;
  e.quantidadePeca = static_cast<int>(Inteiro(codigo, 22, 3));
  const int dia = static_cast<int>(Inteiro(codigo, 25, 2));
  const int mes = static_cast<int>(Inteiro(codigo, 27, 2));
  const int ano = static_cast<int>(Inteiro(codigo, 29, 4));
  if (!rtl::TryEncodeDate(ano, mes, dia, e.dataProducao))
    throw rtl::EConvertError(QStringLiteral("'%1' is not a valid date").arg(Corta(codigo, 25, 8)));
  return e;
}

// "OP" codes carry a nine-digit table id and then the product; otherwise the whole text must be
// the id.
EtiquetaOrdem DecodificaEtiquetaOrdem(const QString& entrada) {
  EtiquetaOrdem e;
  e.tipo = entrada.left(2);
  e.op = e.tipo == QLatin1String("OP");
  if (e.op) {
    e.idTabelaPcp = static_cast<double>(Inteiro(entrada, 3, 9));
    e.codigoProduto = Corta(entrada, 12);
  } else {
    e.idTabelaPcp = static_cast<double>(rtl::StrToInt(rtl::Trim(entrada)));
  }
  return e;
}

double ProdutoDaEtiquetaInterna(const QString& codigo) { return static_cast<double>(Inteiro(codigo, 11, 8)); }

// A leading '=' starts QR mode and '&' ends the capture, so "=123&45" leaves 123. Outside QR mode
// every digit is kept.
void CapturaTeclaEtiquetaInterna(QChar tecla, QString& codigo, bool& lerQRCODE, bool& utilizaQRCODE) {
  if (tecla == u'=' && rtl::Trim(codigo).isEmpty()) {
    lerQRCODE = true;
    utilizaQRCODE = true;
  } else if (tecla == u'&') {
    lerQRCODE = false;
  }
  if (tecla < u'0' || tecla > u'9') return;
  if (lerQRCODE || !utilizaQRCODE) codigo = rtl::Trim(codigo) + tecla;
}

int TamanhoFonteDescricao(const QString& descricao) {
  if (descricao.size() <= 30) return 24;
  if (descricao.size() <= 40) return 21;
  return 18;
}

// The order of the tests decides: hanging-line boxes leave first, and an internal label outranks
// the portioned count.
PecasProduto PecasDoProduto(const RegraPecas& r) {
  const bool informar = r.informarQtdePecas != 0;
  if (r.tendal) {
    if (!informar) return {1, false};
    return {r.exigeEtiquetaInterna == 1 ? 1.0 : r.quantidadeEmbalagem, true};
  }
  if (r.exigeEtiquetaInterna == 1) return {1, false};
  if (r.porcionado) return {static_cast<double>(r.pecasPorcionado), false};
  if (r.loteAbateEtiqueta == 1 && r.painelLoteAbate) return {0, false};
  if (!informar) return {1, false};
  if (!r.reimpressao && r.qtdMinimaPecas > 0 && r.qtdMaximaPecas > 0 && r.qtdMinimaPecas == r.qtdMaximaPecas)
    return {r.qtdMaximaPecas, true};
  return {r.quantidadeEmbalagem, true};
}

// Each limit falls back on its own: a weight of 10 without limits allows 7 to 17.
JanelaPeso JanelaPesoProduto(bool tendal, double pesoBruto, double limiteMinimoPeso,
                             double limiteMaximoPeso) {
  if (tendal) return {pesoBruto * 0.9, pesoBruto * 1.9};
  return {limiteMinimoPeso > 0 ? limiteMinimoPeso : pesoBruto * 0.7,
          limiteMaximoPeso > 0 ? limiteMaximoPeso : pesoBruto * 1.7};
}

// Times compare as text, so both need the same zero-padded form: "05:30" before "06:00" belongs to
// yesterday.
rtl::DateTime DiaProducao(rtl::DateTime servidor, const QString& horaTransacao,
                          const QString& horaInicioDia) {
  const rtl::DateTime hoje{rtl::Trunc(servidor.days)};
  if (!horaInicioDia.isEmpty() && horaTransacao < horaInicioDia) return rtl::IncDay(hoje, -1);
  return hoje;
}

bool ItemConcluido(double planejado, double produzido) { return planejado <= produzido; }

}  // namespace labelling
