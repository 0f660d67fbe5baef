// The product of the next pieces and its tare.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaProduto() {}

void TF_PesagemDetalhe::btnProdutoClick(QObject*) {}

void TF_PesagemDetalhe::edtProdutoEnter() {}

bool TF_PesagemDetalhe::edtProdutoExit() { return true; }

void TF_PesagemDetalhe::edtProdutoKeyDown(int&, Qt::KeyboardModifiers) {}

void TF_PesagemDetalhe::edtProdutoKeyPress(QChar&) {}

void TF_PesagemDetalhe::CalculaTaraProduto() {}

bool TF_PesagemDetalhe::edtTaraExit() { return true; }

QString TF_PesagemDetalhe::TiposPecaPermitidos(int) { return QString(); }

int TF_PesagemDetalhe::BuscaSequencialProduto(const QString&) { return 0; }

double TF_PesagemDetalhe::IdiomaLayout(double) { return 0; }

void TF_PesagemDetalhe::LocalizaParametros(double, const QString&) {}

void TF_PesagemDetalhe::TrataCodigoLido() {}
