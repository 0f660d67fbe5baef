// The internal label cut into order item, product and number, the checks of
// a label read for the box, and the QR capture of the key presses.
#include <gtest/gtest.h>

#include "labelling/u_etiquetainterna.h"
#include "rtl/exceptions.h"

namespace {

using namespace labelling;

const QString kItem = QStringLiteral("1000000001");

TEST(EtiquetaInterna, TheThreeParts) {
  const EtiquetaInterna e = DecodificaEtiquetaInterna(QStringLiteral("1000000001000012340042"));
  EXPECT_EQ(e.idItemTabelaPcp, 1000000001.0);
  EXPECT_EQ(e.produto, QStringLiteral("00001234"));
  EXPECT_EQ(e.numero, 42);
  EXPECT_THROW(DecodificaEtiquetaInterna(QStringLiteral("10000000A1000012340042")), rtl::EConvertError);
  EXPECT_THROW(DecodificaEtiquetaInterna(QStringLiteral("100000000100001234004X")), rtl::EConvertError);
}

TEST(EtiquetaInterna, ChecksInTheirOrder) {
  const QStringList lidas = {QStringLiteral("1000000001000012340001")};
  struct Caso {
    const char* codigo;
    double produtoAtual;
    QString texto;
  };
  const Caso casos[] = {
      {"1000000001000012340002", 1234, {}},
      {"1000000001000012340002", 0, {}},  // first label of the box: any product
      {"100000000100001234000", 1234, kEtiquetaInternaTamanho},
      {"10000000010000123400021", 1234, kEtiquetaInternaTamanho},
      {"", 0, kEtiquetaInternaTamanho},
      {"1000000001000012340001", 1234, kEtiquetaInternaJaLida},
      // Already read wins over the product and the order.
      {"1000000001000012340001", 5678, kEtiquetaInternaJaLida},
      {"1000000001000056780001", 1234, TextoOutroProdutoEtiquetaInterna(QStringLiteral("00005678"))},
      {"10000000010000ABCD0001", 1234, TextoOutroProdutoEtiquetaInterna(QStringLiteral("0000ABCD"))},
      // The product is checked before the order item.
      {"1000000002000056780001", 1234, TextoOutroProdutoEtiquetaInterna(QStringLiteral("00005678"))},
      {"1000000002000012340001", 1234, kEtiquetaInternaOutraOrdem},
      {"1000000002000056780001", 0, kEtiquetaInternaOutraOrdem},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(RecusaEtiquetaInterna(QString::fromLatin1(c.codigo), lidas, c.produtoAtual, kItem.toDouble()),
              c.texto);
  }
  EXPECT_EQ(TextoOutroProdutoEtiquetaInterna(QStringLiteral("00005678")),
            QStringLiteral("Etiqueta pertence ao produto (00005678), diferente do produto da produção!"));
  EXPECT_EQ(TextoEtiquetaInternaEmOutraCaixa(QStringLiteral("000060")),
            QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 000060)!"));
}

// Keys typed one by one: what reaches the edit, as the dialog applies them.
QString Digita(const QString& teclas, QString& qrcode, bool& ler) {
  QString edicao;
  for (QChar t : teclas) {
    const TeclaQRCode r = CapturaTeclaQRCode(t, qrcode, ler);
    if (r.limparEdicao) edicao.clear();
    if (r.mostrarCodigo) edicao = qrcode;
    if (!r.engolir && t != u'\r') edicao += t;
  }
  return edicao;
}

TEST(EtiquetaInterna, QrCapture) {
  struct Caso {
    const char* teclas;
    const char* edicao;
    const char* qrcode;
    bool ler;
  };
  const Caso casos[] = {
      // A plain read: every key goes through, nothing captured.
      {"1000000001000012340002", "1000000001000012340002", "", false},
      // A QR text: only the 22 digits between "=" and "&".
      {"ABC=1000000001000012340002&XYZ", "1000000001000012340002", "1000000001000012340002", false},
      {"=10000000010000X12340002&", "1000000001000012340002", "1000000001000012340002", false},
      // Past 22 digits nothing more is taken; Enter still passes.
      {"=10000000010000123400029999\r", "1000000001000012340002", "1000000001000012340002", true},
      // A capture still short of 22 digits shows what was typed.
      {"=123&", "123&", "123", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.teclas);
    QString qrcode;
    bool ler = false;
    EXPECT_EQ(Digita(QString::fromLatin1(c.teclas), qrcode, ler), QString::fromLatin1(c.edicao));
    EXPECT_EQ(qrcode, QString::fromLatin1(c.qrcode));
    EXPECT_EQ(ler, c.ler);
  }
}

}  // namespace
