/*
 * Splits and checks the bar code of the internal label, and picks that code out of a stream of key
 * presses. These functions touch neither screen nor database: the caller passes in the labels read
 * so far and the capture state, and shows the returned text itself.
 */
#include "labelling/u_etiquetainterna.h"

#include "labelling/u_impressaoetiquetas_entrada.h"
#include "rtl/format.h"

namespace labelling {

// Ten digits of order item, eight of product, four of number: 0000012345000045670012 gives item
// 12345, product "00004567" and number 12. The product stays text, so its leading zeros appear in
// messages.
EtiquetaInterna DecodificaEtiquetaInterna(const QString& codigo) {
  EtiquetaInterna e;
  e.idItemTabelaPcp = static_cast<double>(rtl::StrToInt(codigo.mid(0, 10)));
  e.produto = codigo.mid(10, 8);
  e.numero = static_cast<double>(rtl::StrToInt(codigo.mid(18, 4)));
  return e;
}

QString TextoOutroProdutoEtiquetaInterna(const QString& produto) {
  return QStringLiteral("Etiqueta pertence ao produto (") + produto +
         QStringLiteral("), diferente do produto da produção!");
}

QString TextoEtiquetaInternaEmOutraCaixa(const QString& numeroCaixa) {
  return QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") + numeroCaixa +
         QStringLiteral(")!");
}

QString RecusaEtiquetaInterna(const QString& codigo, const QStringList& lidas, double produtoAtual,
                              double idItemTabelaPcp) {
  // An empty result means accepted. The length is checked first because decoding relies on fixed
  // positions.
  if (codigo.size() != kTamanhoEtiquetaInterna) return kEtiquetaInternaTamanho;
  if (lidas.contains(codigo)) return kEtiquetaInternaJaLida;
  const EtiquetaInterna e = DecodificaEtiquetaInterna(codigo);
  // A product part that is no number is no product of the box either.
  if (produtoAtual > 0 && rtl::StrToIntDef(e.produto, -1) != static_cast<std::int64_t>(produtoAtual))
    return TextoOutroProdutoEtiquetaInterna(e.produto);
  if (e.idItemTabelaPcp != idItemTabelaPcp) return kEtiquetaInternaOutraOrdem;
  return {};
}

TeclaQRCode CapturaTeclaQRCode(QChar tecla, QString& qrcode, bool& lerQRCODE) {
  TeclaQRCode r;
  // "=" opens a capture only while the buffer is empty, so the caller must clear it after each
  // read.
  if (tecla == u'=' && qrcode.isEmpty()) {
    lerQRCODE = true;
    qrcode.clear();
    r.limparEdicao = true;
    r.engolir = true;
  } else if (tecla == u'&') {
    lerQRCODE = false;
  } else if (lerQRCODE && tecla >= u'0' && tecla <= u'9' && qrcode.size() < kTamanhoEtiquetaInterna) {
    qrcode += tecla;
  }
  // Once the buffer is full, the code replaces the edit's text and further keys are swallowed;
  // Enter still passes, so it can finish the read.
  if (qrcode.size() == kTamanhoEtiquetaInterna && tecla != u'\r') {
    r.engolir = true;
    r.mostrarCodigo = true;
  }
  return r;
}

}  // namespace labelling
