/*
 * Runs the checks of a weighing confirmation in a fixed order per screen and tells whether the
 * weighing may be saved. The order comes as a list of rules, each saying whether its step runs
 * after an error and whether a refusal stops the scale. The loop has the screen check each step,
 * turns a refused outcome into a message with its field effect and hands it back to the screen.
 * The screen holds the error state, which is read again before each conditional step.
 */
#include "weighing/u_sequenciaconfirmacao.h"

#include <QChar>

namespace weighing {

namespace {

using P = PassoConfirmacao;
using M = MotivoRecusa;

}  // namespace

// etiquetaEstoque matters only to quartering, where it adds the layout step; the racks have that
// step in either case.
std::vector<RegraPasso> PassosDaConfirmacao(TelaPesagem tela, bool etiquetaEstoque) {
  const bool q = tela == TelaPesagem::Quarteio;
  const bool g = tela == TelaPesagem::Gancheira;
  const bool c = tela == TelaPesagem::CorteMenor;
  // Q's scale goes on after a refusal; the racks' stops until a label (G)
  // or a product (C) is entered again.
  const bool para = !q;
  std::vector<RegraPasso> r;
  auto sempre = [&](P passo, bool desliga = false) { r.push_back({passo, true, desliga}); };
  // These steps are skipped while the screen reports an error, so an earlier refusal can hide
  // theirs.
  auto seNaoErro = [&](P passo, bool desliga = false) { r.push_back({passo, false, desliga}); };

  sempre(P::Tara, para);
  if (!c) sempre(P::EnderecoDigitado);
  if (g) sempre(P::GancheiraIniciada, true);
  sempre(P::ValorTara);
  sempre(P::OrdemAtiva, para);
  if (q) seNaoErro(P::QuantidadeOP);
  sempre(P::CodigoFabrica, para);
  sempre(P::ProdutoDigitado, para);
  if (!c) seNaoErro(P::EtiquetaDigitada, para);
  seNaoErro(P::MovimentoEntrada, para);
  seNaoErro(P::MovimentoSaida, para);
  if (!q || etiquetaEstoque) seNaoErro(P::Layout, para);
  seNaoErro(P::ListaEnderecos, para);
  seNaoErro(P::EnderecoAlmoxarifado, para);
  seNaoErro(P::EnderecoBloqueado);
  seNaoErro(P::PesoZerado, para);
  // C goes through the pieces even after an error; Q and G read the label only without one.
  if (c)
    sempre(P::RastreabilidadePecas);
  else
    seNaoErro(P::LerEtiqueta);
  seNaoErro(P::ProdutoQuarteio);
  sempre(P::SequencialProduto);
  // Both steps are conditional, so when both would fail and the first sets the error, the order
  // decides which refusal is seen: the address in Q, the weight range in G. C has no weight range
  // step.
  if (q) {
    seNaoErro(P::EnderecoPallet);
    seNaoErro(P::FaixaPeso);
  } else if (g) {
    seNaoErro(P::FaixaPeso);
    seNaoErro(P::EnderecoPallet);
  } else {
    seNaoErro(P::EnderecoPallet);
  }
  return r;
}

RecusaConfirmacao RecusaDoPasso(TelaPesagem tela, const RegraPasso& regra, const Desfecho& d,
                                const rtl::FormatSettings& fs) {
  // Starts with no text and no field effect; the scale flag comes from the rule, so the same
  // motive can stop the racks and not quartering.
  RecusaConfirmacao r{regra.passo, {}, EfeitoCampo::Nenhum, false, regra.desligaPesando};
  auto m = [&](int tamanho, const QString& texto) { r.mensagem = {texto, tamanho, false}; };
  switch (d.motivo) {
    case M::Nenhum:
      break;
    case M::TaraNegativa:
      m(12, QStringLiteral("Valor Tara (") + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), d.valor, fs) +
                QStringLiteral(") não pode ser menor que zero!"));
      break;
    case M::SemEndereco:
      m(16, QStringLiteral("Atenção! Informe o Endereçamento"));
      break;
    case M::SemGancheira:
      m(18, QStringLiteral("É Necessário Iniciar uma Nova Gancheira!"));
      break;
    case M::OrdemInativa:
      m(12, QStringLiteral("Não é possível Realizar a Pesagem, pois a Ordem de Produção ") + d.texto +
                QStringLiteral(", não esta Ativa!"));
      r.efeito = EfeitoCampo::FocaProduto;
      break;
    case M::SemOrdem:
      m(12, QStringLiteral("Não existe Ordem de Produção de Tendal ativa!"));
      // C has no typed label step, so its product field is cleared and focused instead.
      r.efeito =
          tela == TelaPesagem::CorteMenor ? EfeitoCampo::LimpaFocaProduto : EfeitoCampo::LimpaFocaEtiqueta;
      break;
    case M::SemCodigoFabrica:
      m(14, QStringLiteral("É Necessário Configurar o Código de Fábrica no Cadastro de Linha de Produção!"));
      break;
    case M::SemProduto:
      m(24, QStringLiteral("É necessário informar o Produto!"));
      r.efeito = EfeitoCampo::FocaProduto;
      break;
    case M::SemCodigoBarras:
      m(24, QStringLiteral("É necessário informar o Código de Barras!"));
      r.erroCodigoBarras = true;
      break;
    case M::SemMovimentoEntrada:
      m(12, QStringLiteral("Informe o Tipo de Movimento de Entrada do Quarteio no Cadastro de Parâmetros de "
                           "Produção!!"));
      break;
    case M::SemMovimentoSaida:
      m(12, QStringLiteral("Informe o Tipo de Movimento de Saída do Quarteio no Cadastro de Parâmetros de "
                           "Produção!!"));
      break;
    case M::SemLayout:
      // The racks' layout is asked for under the quartering's name too.
      m(12,
        QStringLiteral("É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de Parâmetros "
                       "de Produção!!"));
      break;
    case M::LayoutInativo:
      m(12, QStringLiteral("O Layout (") + d.texto +
                QStringLiteral(") encontra-se inativo! Por favor, verifique!") +
                (tela == TelaPesagem::Quarteio ? QString() : QStringLiteral(" ")));
      break;
    case M::SemEnderecos:
      m(12, QStringLiteral("É necessário informar o Endereço do Almoxarifado!!"));
      break;
    case M::EnderecoInvalido:
      m(12, QStringLiteral("Endereço do Almoxarifado Inválido!!"));
      break;
    case M::PesoZerado:
      // Set without m, which leaves the message's last flag false.
      r.mensagem = {QStringLiteral("Peso Zerado(0)!") + QChar(13) + QStringLiteral("Peso Inválido!!"), 24,
                    true};
      break;
    case M::Rotina:
      // The routine has shown its refusal and stopped the scale if it does.
      r.desligaPesando = false;
      break;
  }
  return r;
}

ResultadoConfirmacao SequenciaConfirmacao(const EntradaConfirmacao& entrada, TelaConfirmacao& tela) {
  ResultadoConfirmacao r;
  for (const RegraPasso& p : PassosDaConfirmacao(entrada.tela, entrada.etiquetaEstoque)) {
    // Only conditional steps look at the error; the others run and may refuse after an earlier
    // refusal.
    if (!p.sempre && tela.Erro()) continue;
    // Refused steps are listed too, skipped ones are not.
    r.executados.push_back(p.passo);
    const Desfecho d = tela.Verifica(p.passo);
    if (d.recusa()) tela.Recusa(RecusaDoPasso(entrada.tela, p, d));
  }
  // Read after the last step, so an error still set by then blocks saving, as do reversal mode and
  // a disabled confirm.
  r.grava = !tela.Erro() && !tela.Estorno() && tela.ConfirmaHabilitado();
  return r;
}

}  // namespace weighing
