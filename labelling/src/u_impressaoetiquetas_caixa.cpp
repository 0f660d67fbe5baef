// The box confirmation's decisions: checks, labels per piece, box number,
// weights.
#include "labelling/u_impressaoetiquetas_caixa.h"

#include <cmath>

#include "peripherals/u_etiqueta.h"
#include "rtl/format.h"

namespace labelling {

// Rounds to three decimals, halves away from zero; the nudge takes the sign of the value, so
// 2.0005 gives 2.001 and -2.0005 gives -2.001.
double r3(double v) {
  // The nudge keeps a half that binary cannot hold exactly (2.0005) a half.
  const double s = v * 1000.0;
  return std::round(s + (s >= 0 ? 1e-7 : -1e-7)) / 1000.0;
}

bool EtiquetaPorPeca(double retornoMpEtiquetaPorPeca, double retornoMateriaPrima, double pecas) {
  // The fraction is dropped before the comparison, so 1.9 pieces still means one label for the
  // box, while 2 pieces can mean one each.
  return retornoMpEtiquetaPorPeca == 1 && retornoMateriaPrima == 1 && std::trunc(pecas) > 1;
}

// With porPeca set, 3.7 pieces give 3 labels; without it the answer is 1 whatever the piece count,
// zero included.
int QuantidadeEtiquetasCaixa(bool porPeca, double pecas) { return porPeca ? int(std::trunc(pecas)) : 1; }

QString NumeroCaixaEtiqueta(double sequencia, const QString& formato, bool imprimeEmpresa,
                            const QString& codigoFabrica) {
  // A blank format falls back to nine digits: sequence 123 with factory code 7 becomes 000000123,
  // then 000000123007 when the company is printed. A factory code that is not a number counts as
  // 0.
  QString numero =
      rtl::FormatFloat(formato.trimmed().isEmpty() ? QStringLiteral("000000000") : formato, sequencia);
  if (imprimeEmpresa)
    numero += rtl::FormatFloat(QStringLiteral("000"), rtl::StrToFloatDef(codigoFabrica.trimmed(), 0));
  return numero;
}

PesosEtiqueta PesosDaEtiqueta(const TarasCaixa& t, bool porPeca, double pecas) {
  // Each operand and each difference is rounded, so binary residue does not build up along the
  // chain. A tare of 1.5 less 0.2, 0.3 and 0.1 leaves c at 0.9; a taraAgregada of 0.25 then makes
  // the label's tare 1.15.
  const double a = r3(r3(t.p_tara) - r3(t.p_pesoCarretilha));
  const double b = r3(a - r3(t.p_pesoGancheira));
  const double c = r3(b - r3(t.peso_embalagem_agregado));
  PesosEtiqueta p;
  p.tara = c + r3(t.taraAgregada);
  p.taraEmbalagem = t.tara_embalagem;
  p.taraCaixa = t.peso_embalagem_externa;
  p.pesoLiquido = t.Peso_Gravar;
  p.pesoBruto = t.Peso_Gravar + t.taraAgregada;
  p.qtdPC = int(std::trunc(t.p_quantidade));
  // Box totals become equal shares, each rounded by itself, so they need not add up to the box: 10
  // over 3 pieces prints 3.333 three times. The division needs at least one whole piece, which
  // EtiquetaPorPeca ensures by asking for more than one.
  if (porPeca) {
    const double n = std::trunc(pecas);
    p.pesoLiquido = r3(t.Peso_Gravar / n);
    p.pesoBruto = r3((t.Peso_Gravar + t.taraAgregada) / n);
    p.tara = r3((c + r3(t.taraAgregada)) / n);
    p.taraEmbalagem = r3(t.tara_embalagem / n);
    p.taraCaixa = r3(t.peso_embalagem_externa / n);
    p.qtdPC = 1;
  }
  return p;
}

void PoePesosNoPedido(const PesosEtiqueta& p, TEtiqueta& etq) {
  etq.qtdPC = p.qtdPC;
  etq.validaTara = etq.validaPeso = true;
  etq.tara = p.tara;
  etq.taraEmbalagem = p.taraEmbalagem;
  etq.taraCaixa = p.taraCaixa;
  etq.pesoLiquido = p.pesoLiquido;
  etq.pesoBruto = p.pesoBruto;
}

// With no programmed quantity a pallet is never full, even at a balance of 0; with 40 programmed,
// a balance of 0 or below is full.
bool PalletCheio(double quantidadeProgramada, double saldo) { return quantidadeProgramada > 0 && saldo <= 0; }

namespace {
MensagemCaixa padrao(const QString& texto, int tamanho) { return {FormaMensagem::Padrao, texto, tamanho}; }
MensagemCaixa aviso(const QString& texto) { return {FormaMensagem::Aviso, texto, 0}; }
}  // namespace

ConferenciaCaixa ConferirCaixa(const CaixaConferida& c) {
  ConferenciaCaixa r;
  // The lambda fills the shared r by reference, so a zeraLotes set earlier survives a refusal. The
  // first failing check wins and gives the only message.
  const auto recusa = [&r](RecusaCaixa motivo, const QString& texto) {
    r.recusa = motivo;
    r.mensagem = padrao(texto, 18);
    r.focaProduto = true;
    return r;
  };
  if (c.exigeEtiquetaInterna && !c.etiquetasInternasLidas)
    return recusa(RecusaCaixa::EtiquetaInterna, QStringLiteral("É necessário informar as etiquetas Internas <F3> "));
  if (c.exigeLoteAbate) {
    r.zeraLotes = true;
    if (c.lotesAbate == 0)
      return recusa(RecusaCaixa::LoteAbate, QStringLiteral("É necessário confirmar os Lotes <F3> "));
  }
  // The status callback is tested last because the caller's version runs a query; it is called
  // only when one of the two item ids is empty.
  if ((c.id_item_tabela_pcp_new.isEmpty() || c.id_item_tabela_pcp_old.isEmpty()) && c.situacaoItemAnterior &&
      c.situacaoItemAnterior() == u"C")
    return recusa(RecusaCaixa::ItemConcluido, QStringLiteral("Item já concluído!"));
  if (c.vIdTabelaPcP <= 0)
    return recusa(RecusaCaixa::OrdemInvalida,
                  QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo "
                                 "controle de Produção"));
  return r;
}

QString TextoDataImpressaoNaoPermitida(rtl::DateTime inicio, rtl::DateTime fim, int limite,
                                       const rtl::FormatSettings& fs) {
  return QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ") +
         rtl::DateToStr(inicio, fs) + QStringLiteral(" e ") + rtl::DateToStr(fim, fs) +
         QStringLiteral(" conforme limite de ") + QString::number(limite) +
         QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!");
}

ConferenciaPeso ConferirPesoEData(const PesoConferido& p, const rtl::FormatSettings& fs) {
  ConferenciaPeso r;
  // The print date window.
  const int limite = p.diasLimiteProducao.isEmpty() ? 0 : int(p.diasLimiteProducao.toDouble());
  // An empty parameter and a fraction below 1 both end as 0 here, and this return comes before the
  // weight is read, so Peso_Gravar is not filled.
  if (limite == 0) {
    r.mensagens.push_back(aviso(QStringLiteral(
        "É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de produção, aba "
        "Pesagem Desossa")));
    r.focaData = true;
    r.validou = false;
    r.recusa = RecusaCaixa::DiasLimite;
    return r;
  }
  // Times of day are cut off and both ends count: with today at 45000.6 and a limit of 2, the
  // window is 44998 to 45002, and 45002.9 still passes.
  const double hoje = rtl::Trunc(p.hoje.days);
  const rtl::DateTime inicio{hoje - limite};
  const rtl::DateTime fim{hoje + limite};
  const double data = rtl::Trunc(p.dataImpressao.days);
  if (data < inicio.days || data > fim.days) {
    r.mensagens.push_back(aviso(TextoDataImpressaoNaoPermitida(inicio, fim, limite, fs)));
    r.focaData = true;
    // A date outside the window sets no recusa, so the weight checks still run and may add a
    // second message.
    r.validou = false;
  }

  // The weight.
  double peso = 0;
  if (!rtl::TryStrToFloat(p.pesoLiquidoTexto.trimmed(), peso, fs)) peso = 0;
  // Stored ahead of the refusals below, because the caller copies it before it looks at whether to
  // stop. Text that does not parse has become 0, which passes the negative check.
  r.Peso_Gravar = peso;
  if (peso < 0) {
    r.mensagens.push_back(
        padrao(QStringLiteral("Peso Líquido inválido!\nVerifique o peso para não ser negativo"), 18));
    r.recusa = RecusaCaixa::PesoNegativo;
    return r;
  }
  if (p.utilizaPrePesagem && p.preEtiquetaId == 0) {
    r.mensagens.push_back(padrao(QStringLiteral("É Necessário ler a Pré-Etiqueta!"), 18));
    r.recusa = RecusaCaixa::PreEtiqueta;
    return r;
  }

  // A variable standard weight within the product's tolerance.
  if (p.pesoPadraoVariavel) {
    // The two tolerances are separate and the limits are accepted: 10 kg with 0.2 below and 0.5
    // above allows 9.8 to 10.5.
    const double minimo = p.pesoLiquidoProduto - p.variacaoMinima;
    const double maximo = p.pesoLiquidoProduto + p.variacaoMaxima;
    if (peso < minimo || peso > maximo) {
      const QString mascara = QStringLiteral("###,###,###,##0.000");
      r.mensagens.push_back(padrao(QStringLiteral("Peso Líquido Inválido\nDeve estar entre ") +
                                       rtl::FormatFloat(mascara, minimo, fs) + QStringLiteral(" Kg e ") +
                                       rtl::FormatFloat(mascara, maximo, fs) + QStringLiteral(" Kg !"),
                                   20));
      r.validou = false;
      r.focaPesoPadrao = true;
    } else {
      // On this flag the caller keeps the measured weight in vPesoPadraoReal and records the
      // product's net weight instead.
      r.usaPesoPadrao = true;
    }
  }
  return r;
}

}  // namespace labelling
