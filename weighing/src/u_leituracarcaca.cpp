/*
 * Builds the operator messages for a refused carcass label and makes two of the decisions behind
 * them: the age of the carcass in days and whether its disqualification motives allow it. Every
 * function works from its arguments and returns a value, leaving display and the stopping of the
 * scale to the caller. The screen passed as tela changes the accepted pieces, the layout of the
 * message and whether reading stops.
 */
#include "weighing/u_leituracarcaca.h"

#include <cmath>

namespace weighing {

namespace {

// Inside a message it breaks the line; in front of one it makes the text start with an empty line.
const QString CR = QStringLiteral("\r");
const QString Aspas = QStringLiteral("\"");

}  // namespace

// The characters are a set, not a number: FormatoEtiqueta looks the label's piece character up in
// such a string, so "123" accepts 1, 2 or 3.
QString PecasAceitas(TelaCarcaca tela) {
  return tela == TelaCarcaca::Quarteio ? QStringLiteral("123") : QStringLiteral("2");
}

// The caller must fill the members of d that the chosen reason reads, for example pesoFrio and
// pesoQuente for ConferenciaBloqueada, or op, dataAbate and descricaoProduto for
// DataAbateForaOrdem. Cases that do not set tamanhoPainel or desligaPesando leave the defaults of
// MensagemLeitura.
MensagemLeitura MensagemRecusaLeitura(TelaCarcaca tela, RecusaLeitura recusa, const DadosRecusa& d) {
  const bool q = tela == TelaCarcaca::Quarteio;
  MensagemLeitura m;
  // The hook-rack screen stops reading the scale on the label's own faults
  // and on the order's; the quartering screen only on the piece type.
  switch (recusa) {
    case RecusaLeitura::NaoRastreabilidade:
      m.texto = (q ? CR : QString()) + QStringLiteral("Operação não permitida! A Etiqueta Lida ") + Aspas +
                d.etiqueta + Aspas + QStringLiteral(" não é uma etiqueta de Rastreabilidade válida!");
      m.tamanhoPainel = q ? 12 : 18;
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::BandaInvalida:
      m.texto =
          CR + QStringLiteral(
                   "Operação não permitida! O código da Banda da carcaça informada está errado! São aceitos "
                   "somente os valores: 1 ou 2 ou A ou B");
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::TipoCarcacaInvalido:
      m.texto =
          CR +
          (q ? QStringLiteral("Operação não permitida! O tipo de carcaça informado está errado! São "
                              "aceitos somente os valores: 1, 2 ou 3 (Traseiro, PA ou Dianteiro)!")
             : QStringLiteral("Operação não permitida! O tipo de carcaça informado está errado! É aceito "
                              "somente o valor: 2 (Ponta de Agulha)!"));
      // Set for both screens, where the label's other format faults use !q.
      m.desligaPesando = true;
      break;
    case RecusaLeitura::SemConferencia:
      m.texto =
          CR +
          QStringLiteral(
              "Atenção! Esta carcaça não pode ser quarteada pois não existe Pesagem de Conferência para a "
              "mesma!");
      break;
    case RecusaLeitura::ConferenciaBloqueada:
      m.texto = CR + QStringLiteral("Atenção! Carcaça não pode ser quarteada pois esta com Peso Frio(") +
                d.pesoFrio + QStringLiteral(") maior que o Peso Quente(") + d.pesoQuente +
                QStringLiteral(")!");
      break;
    case RecusaLeitura::CamaraNaoLiberada:
      m.texto =
          CR + QStringLiteral("As carcaças de sequência (") + d.sequencias +
          QStringLiteral(
              "), não estão liberadas na pesagem de conferência! Não permitido o quarteio das carcaças dessa "
              "câmara!Verifique!");
      break;
    case RecusaLeitura::DataAbateForaOrdem:
      // The two screens break the lines at different places, so each has its own text.
      if (q)
        m.texto = CR + QStringLiteral("Operação não permitida! A etiqueta lida pertence a ") + CR +
                  QStringLiteral("data de abate ") + d.dataAbate + QStringLiteral(" não cadastrada na OP ") +
                  d.op + CR + QStringLiteral(" para o produto ") + d.descricaoProduto;
      else
        m.texto = QStringLiteral("Operação não permitida! A etiqueta lida pertence a data de abate ") +
                  d.dataAbate + CR + QStringLiteral("não cadastrada na OP ") + d.op +
                  QStringLiteral(" para o produto ") + d.descricaoProduto;
      m.tamanhoPainel = q ? 12 : 18;
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::MateriaPrimaForaOrdem:
      if (q)
        m.texto = CR + QStringLiteral("Operação não permitida! A matéria-prima ") + d.descricaoProduto +
                  QStringLiteral(" não está cadastra na ") + CR + QStringLiteral("OP ") + d.op +
                  QStringLiteral("!");
      else
        m.texto = QStringLiteral("Operação não permitida! A matéria-prima ") + d.descricaoProduto + CR +
                  QStringLiteral(" não está cadastra na OP ") + d.op + QStringLiteral("!");
      m.tamanhoPainel = q ? 12 : 18;
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::ProdutoForaOrdem:
      m.texto = CR + QStringLiteral("Operação não permitida! O produto ") + d.descricaoProduto +
                QStringLiteral(" não está cadastrado na ") + CR + QStringLiteral("OP ") + d.op +
                QStringLiteral("!");
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::ForaMateriaPrimaFamilia:
      m.texto = CR + QStringLiteral("Atenção!O Produto ") + d.descricaoProduto +
                QStringLiteral(" não esta parametrizado como matéria-prima da família  ") + d.codigoFamilia +
                QStringLiteral(" - ") + d.descricaoFamilia + QStringLiteral(" da carcaça lida");
      break;
    case RecusaLeitura::EspecieNaoPermitida:
      m.texto =
          CR +
          QStringLiteral(
              "Operação não permitida! A espécie da matéria prima não esta cadastrada como espécie de gado "
              "permitida nos Parâmetros do Quarteio do Produto.");
      m.desligaPesando = !q;
      break;
    case RecusaLeitura::SexoDiferente:
      m.texto = CR + QStringLiteral("O sexo do produto não é o mesmo da espécie de gado da matéria-prima!");
      m.desligaPesando = !q;
      break;
  }
  return m;
}

QString TextoCodigoBarrasInvalido() { return QStringLiteral("Código de Barras Inválido!"); }
QString TextoEtiquetaJaLida() { return QStringLiteral("Esta Etiqueta já foi lida!"); }
QString TextoSemPesagemCarcaca() {
  return QStringLiteral("Não foi encontrada a pesagem da carcaça para esta etiqueta lida!");
}
QString HistoricoSemPesagemCarcaca() { return QStringLiteral("( X )"); }

QString TextoLinhaNaoPermitida(const QString& descricaoLinha) {
  return CR + QStringLiteral("Operação não permitida! ") + CR +
         QStringLiteral("A carcaça lida pertence a linha  ") + Aspas + descricaoLinha + Aspas +
         QStringLiteral(", ") + QStringLiteral(" que não é permitida para esse produto.");
}

QString TextoEspecieNaoPermitida(const QString& descricaoEspecie) {
  return CR + QStringLiteral("Operação não permitida! ") + CR +
         QStringLiteral("A carcaça lida é da espécie ") + Aspas + descricaoEspecie + Aspas +
         QStringLiteral(" que não é permitida para esse produto.");
}

// limite goes in as given, so the caller decides its number format.
QString TextoIdadeCarcaca(int dias, const QString& limite) {
  return QStringLiteral("Essa carcaça foi abatida a (") + QString::number(dias) +
         QStringLiteral(") dias! Não é permitido quartear carcaças com mais de (") + limite +
         QStringLiteral(" ) dias de abate!");
}

// Both dates are cut to whole days before subtracting, so calendar days count, not elapsed ones:
// 45010.1 minus 45008.9 gives 2, though 1.2 days passed. An empty slaughter date counts as day 0,
// so the result is then the server's own day number, such as 45010.
int DiasDesdeAbate(rtl::DateTime servidor, const rtl::Variant& dataAbate) {
  const double abate = dataAbate.isEmpty() ? 0.0 : dataAbate.toDateTime().days;
  return static_cast<int>(std::trunc(servidor.days)) - static_cast<int>(std::trunc(abate));
}

// Two modes exclude each other through utilizaBloqueio. At 0 with a non-empty permitted list,
// every motive must be on that list; at 1, one motive registered for the product is enough. With
// motives 3 and 7, a permitted list of 3 refuses and names 7, while a registered list of 7
// accepts. Other combinations accept.
std::optional<RecusaMotivo> VerificaMotivosDesclassificacao(const QStringList& motivos, int utilizaBloqueio,
                                                            const QStringList& permitidosParametro,
                                                            const QStringList& registradosProduto) {
  if (!permitidosParametro.isEmpty() && utilizaBloqueio == 0) {
    for (const QString& m : motivos) {
      // An empty motive is skipped, so it never causes a refusal in this mode.
      if (m.isEmpty() || permitidosParametro.contains(m)) continue;
      RecusaMotivo r;
      r.texto = QStringLiteral("Operação não Permitida! Etiqueta lida Desclassificada com o Motivo ") + m +
                QStringLiteral(
                    ", Motivo Desclassificação não permitido para este Produto, verifique os Parâmetros do "
                    "Quarteio.");
      // Stops at the first motive that is not permitted, so the text names that one alone.
      return r;
    }
    return std::nullopt;
  }
  // An empty first motive counts as a carcass without motives, whatever follows it.
  if (utilizaBloqueio != 1 || motivos.isEmpty() || motivos.first().isEmpty()) return std::nullopt;
  QStringList lista;
  for (const QString& m : motivos) {
    lista << m;
    // One match accepts at once; the list gathered so far is used only when the loop ends without
    // one.
    if (registradosProduto.contains(m)) return std::nullopt;
  }
  RecusaMotivo r;
  // Marks a refusal of the second mode, so the caller can tell it from the first, which keeps the
  // default.
  r.primeiroModo = false;
  r.tamanho = 16;
  r.texto = QStringLiteral("Operação não Permitida! Etiqueta lida Desclassificada com o Motivo: ") +
            lista.join(QStringLiteral(", ")) +
            QStringLiteral(". Verifique o Cadastro de Motivo Desclassificação");
  return r;
}

}  // namespace weighing
