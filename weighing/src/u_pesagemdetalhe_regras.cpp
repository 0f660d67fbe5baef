// The rule routines the confirmation runs: the order's planned quantity, the
// product against the quartering parameters and the carcass, the storage
// address's capacity, the weight range and the P.A. piece against the
// hindquarter. Each shows its refusal once; the confirmation decides.
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "rtl/format.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_regrasconfirmacao.h"

namespace {

void Padrao(const weighing::RecusaRegra& r) { MostrarMensagemPadrao(r.texto, r.tamanho, true); }

void Mensagem(QWidget* tela, const weighing::RecusaRegra& r) {
  MostrarMensagemTela(tela, r.texto, r.tamanho);
}

}  // namespace

void TF_PesagemDetalhe::PreparaRegras() {}

void TF_PesagemDetalhe::ValidaQuantidadeOP() {
  // A refusal already raised by an earlier check ends this one silently, so the operator does not
  // get a second message for the same confirmation.
  if (erro) return;
  const auto item =
      weighing::QuantidadeItemDaOrdem(BancoDaBiblioteca(), OrdemEntrada(), edtProduto->text().trimmed());
  if (!weighing::QuantidadeOrdemEsgotada(item)) return;
  MostrarMensagemTela(
      this, weighing::TextoQuantidadeOrdemEsgotada(edtProduto->text(), rtl::IntToStr(OrdemEntrada())),
      weighing::kTamanhoQuantidadeOrdemEsgotada, true);
  erro = true;
}

// The checks go from general to specific: the product's number, its row, the quartering parameter
// for the carcass piece type, then the sex. Each refusal passes through recusa, so erro is the
// only result the caller can read.
void TF_PesagemDetalhe::ValidaProdutoQuarteio() {
  const bool gancheira = Perfil().gancheira;
  const bool corteMenor = Tela() == TelaPesagem::CorteMenor;
  const QString produto = edtProduto->text().trimmed();
  // The tests below read Q_Produto's state and fields, so a typed product whose query is still
  // closed is loaded first.
  if (!Q_Produto->Active() && !produto.isEmpty()) edtProdutoExit();

  auto recusa = [&] {
    erro = true;
    if (gancheira) Pesando = false;
  };
  const int sequencial = BuscaSequencialProduto(produto);
  // A number below 1 means no usable product. The flag tells the refusal whether Q_Produto
  // nevertheless holds a row, which changes what is said.
  if (sequencial < 1) {
    Padrao(weighing::RecusaProdutoSemPermissao(Q_Produto->Active() && !Q_Produto->IsEmpty()));
    recusa();
  }
  // The block above sets erro without returning, and erro may also have been set before this
  // routine; both cases stop here.
  if (erro) return;

  // C has no carcass label: the product stands in for it.
  QLineEdit* entrada = corteMenor ? edtProduto : edtManualID;
  const QString texto = entrada->text().trimmed();
  if (!texto.isEmpty() && U.EtiquetaLida) {
    if (!Q_Produto->Active() || Q_Produto->IsEmpty()) {
      Mensagem(this, weighing::kProdutoNaoEncontradoEtiqueta);
      entrada->clear();
      Foca(edtProduto);
      txtProduto->clear();
      return recusa();
    }
    // The parameter is keyed by piece type and product together, so an empty result refuses this
    // pairing, not the product in general.
    weighing::AbreParametroRendimento(*Q_ParametroRendimento, U.TipoPeca, BuscaSequencialProduto(produto));
    if (Q_ParametroRendimento->IsEmpty()) {
      Mensagem(this, weighing::RecusaFamiliaProduto(U.TipoPeca));
      entrada->clear();
      Foca(edtProduto);
      return recusa();
    }
    const weighing::SexoDestinoAbate destino =
        weighing::SexoDestinoDaCarcaca(BancoDaBiblioteca(), Tela(), U.IdRegistroAbate);
    // Both flags are needed: whether the carcass has a destination at all, and whether that
    // destination asks for the sex to be compared.
    const bool validaSexo = weighing::ValidaSexoDestino(destino.encontrado, destino.validar);
    const QString sexoProduto = Q_Produto->FieldByName(QStringLiteral("SEXO")).AsString();
    if (weighing::SexoDivergente(validaSexo, U.SexoCarcaca, sexoProduto)) {
      Mensagem(this, weighing::kSexoDivergente);
      entrada->clear();
      Foca(edtProduto);
      txtProduto->clear();
      return recusa();
    }
    return;
  }
  if (texto.isEmpty()) {
    Mensagem(this, corteMenor ? weighing::kSemProdutoCorteMenor : weighing::kSemCodigoBarrasCarcaca);
    entrada->clear();
    Foca(entrada);
    recusa();
  }
}

bool TF_PesagemDetalhe::ValidaEnderecoPallet(double sequencialProduto, double idEndereco) {
  // Pallet 0 stands for having no pallet to name; the rules are those of the longer overload.
  return ValidaEnderecoPallet(0, sequencialProduto, idEndereco);
}

bool TF_PesagemDetalhe::ValidaEnderecoPallet(double idPallet, double sequencialProduto, double idEndereco) {
  const TelaPesagem tela = Tela();
  db::Database& banco = BancoDaBiblioteca();
  const auto endereco = weighing::EnderecoComOcupacao(banco, tela, idEndereco, idPallet);
  // This must come before the mixing test, which dereferences endereco and so relies on an address
  // that was not found having been refused here.
  if (const auto r = weighing::RecusaEndereco(tela, endereco)) {
    Padrao(*r);
    return false;
  }
  // Other products at the address are looked up only when the address asks for that test;
  // otherwise the answer is already yes.
  if (!weighing::VerificaMisturaProdutos(*endereco)) return true;
  if (const auto outro = weighing::OutroProdutoNoEndereco(banco, tela, idEndereco, sequencialProduto)) {
    Padrao(weighing::RecusaMisturaProdutos(tela, *outro));
    return false;
  }
  return true;
}

void TF_PesagemDetalhe::ValidaFaixaPeso(double sequencialProduto) {
  if (erro) return;
  const auto dados = weighing::DadosFaixaPesoDoItem(BancoDaBiblioteca(), OrdemEntrada(), sequencialProduto);
  // The range is worked out from the order and product first, then U.PesoLido is held against it;
  // an empty result means the weight is accepted.
  if (const auto r = weighing::RecusaFaixaPeso(weighing::FaixaPesoAplicavel(dados), U.PesoLido)) {
    Padrao(*r);
    erro = true;
  }
}

// The two pieces are checked against each other through the same carcass and side. A P.A. piece
// asks whether the hindquarter was produced, a hindquarter product asks whether the P.A. was
// already taken, and anything else leaves r empty and passes.
bool TF_PesagemDetalhe::ValidaBaixaPA(int tipoPeca, int banda, double sequencialProduto,
                                      double idRegistroAbate) {
  db::Database& banco = BancoDaBiblioteca();
  std::optional<weighing::RecusaRegra> r;
  if (weighing::PecaPA(tipoPeca)) {
    r = weighing::RecusaBaixaPA(tipoPeca, weighing::TraseiroProduzido(banco, idRegistroAbate, banda), false,
                                false);
  } else if (weighing::ProdutoQuartoTraseiro(banco, sequencialProduto)) {
    r = weighing::RecusaBaixaPA(tipoPeca, false, true, weighing::PABaixada(banco, idRegistroAbate, banda));
  }
  if (!r) return true;
  Padrao(*r);
  return false;
}
