#pragma once
// The internal label of a pack (22 digits: 1-10 the production-order item,
// 11-18 the product, 19-22 the label's number), the checks of a label read
// for the box being assembled, and the key capture of a QR code that holds
// the label between "=" and "&". No widget, no database.
#include <QChar>
#include <QString>
#include <QStringList>

namespace labelling {

inline const QString kEtiquetaInternaTamanho =
    QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!");
inline const QString kEtiquetaInternaJaLida = QStringLiteral("Etiqueta já Lida!");
inline const QString kEtiquetaInternaOutraOrdem =
    QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !");
inline const QString kEtiquetaInternaNaoEncontrada = QStringLiteral("Etiqueta Interna não encontrada!");

struct EtiquetaInterna {
  double idItemTabelaPcp = 0;
  QString produto;  // the eight characters, as printed
  double numero = 0;
};
// The code must have 22 characters; the item id and the label number throw
// rtl::EConvertError when they are not numbers.
EtiquetaInterna DecodificaEtiquetaInterna(const QString& codigo);

// The refusal of a label read (trimmed) before it is looked up in the ERP,
// in the order the checks run; empty when it may be looked up. lidas: the
// labels of the box so far; produtoAtual: the product of the box's current
// row (0 when none); idItemTabelaPcp: the order item the labels belong to.
QString RecusaEtiquetaInterna(const QString& codigo, const QStringList& lidas, double produtoAtual,
                              double idItemTabelaPcp);
QString TextoOutroProdutoEtiquetaInterna(const QString& produto);
QString TextoEtiquetaInternaEmOutraCaixa(const QString& numeroCaixa);

// One key in the internal-label edit: "=" (while nothing is captured) starts
// a QR capture, "&" ends it, digits are collected while it runs. Once 22
// digits are held, every key but Enter is swallowed and the edit shows them.
struct TeclaQRCode {
  bool engolir = false;        // the key does not reach the edit
  bool limparEdicao = false;   // a capture started: the edit is emptied
  bool mostrarCodigo = false;  // the edit shows the captured code
};
TeclaQRCode CapturaTeclaQRCode(QChar tecla, QString& qrcode, bool& lerQRCODE);

}  // namespace labelling
