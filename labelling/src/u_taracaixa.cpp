/*
 * Calculates box tares, standard-weight control states and label dates from plain input
 * structures, touching neither screen nor database. The tare result supplies the figures that
 * PesoPadraoInformado takes to turn a typed weight into net and gross.
 */
#include "labelling/u_taracaixa.h"

namespace labelling {

TaraCaixa CalculaTaraCaixa(const DadosTaraCaixa& d) {
  TaraCaixa t;
  t.vUtilizaEmbalagemPlastica = d.utiliza_embalagem_plastica;
  t.peso_embalagem_externa = d.peso_embalagem;
  t.tara_embalagem = d.tara_embalagem;
  // With plastic packaging the outer weight is swapped for the plastic one. Outer 1.2 and plastic
  // 0.5 give a reduction of 0.7, so a base tare of 2.0 becomes 1.3.
  if (t.vUtilizaEmbalagemPlastica == 1) {
    t.peso_embalagem_agregado = d.peso_embalagem_plastica;
    t.taraAgregada = t.peso_embalagem_externa;
    t.abatimentoFilme = t.peso_embalagem_externa - t.peso_embalagem_agregado;
  }
  const double base = d.tara_embalagem_prg > 0 ? d.tara_embalagem_prg : d.tara_total;
  t.p_tara = base - t.abatimentoFilme;
  // Trolley and hook weights count only for this classification; a product value above 0 wins over
  // the general parameter.
  if (d.tipo_classificacao == QLatin1String("CCO")) {
    t.p_pesoCarretilha =
        d.produto_tara_carretilha > 0 ? d.produto_tara_carretilha : d.parametro_tara_carretilha;
    if (d.utiliza_gancheira == 1)
      t.p_pesoGancheira = d.produto_tara_gancheira > 0 ? d.produto_tara_gancheira : d.parametro_tara_gancheira;
  }
  t.p_tara += t.p_pesoCarretilha + t.p_pesoGancheira + d.taraRecipiente;
  // A negative tare is flagged, not corrected.
  t.negativa = t.p_tara < 0;
  return t;
}

std::optional<bool> AutomaticaDaOrigem(const QString& origem, double producao, double miudos, double tendal) {
  if (origem == QLatin1String("D") || origem == QLatin1String("E")) return producao == 1;
  if (origem == QLatin1String("M") || origem == QLatin1String("I")) return miudos == 1;
  if (origem == QLatin1String("T")) return tendal == 1;
  // An unknown origin gives no answer, which differs from a plain false.
  return std::nullopt;
}

SaidaPesoPadrao ConfiguraPesoPadrao(const EntradaPesoPadrao& e) {
  SaidaPesoPadrao s;
  // Type A or V takes effect only if this holds and the permission is 1; otherwise the last block
  // applies.
  const bool aplica = e.usuarioPermite && e.detalhesAbertos && !e.pesoPadraoAutomatico;
  const auto automatica = [&e] {
    return AutomaticaDaOrigem(e.origem, e.automaticaProducao, e.automaticaMiudos, e.automaticaTendal);
  };
  if (aplica && e.permitePesoPadrao == 1 && e.tipoPesoPadrao == QLatin1String("A")) {
    s.CheckBox5 = {true, true, !e.porcionado};
    if (e.porcionado)
      s.CheckBox2.habilitado = !e.prix;
    else
      s.CheckBox2 = {false, std::nullopt, false};
    s.CheckBox1.habilitado = true;
    s.cbPesoPadraoVariavel = {false, false, std::nullopt};
    return s;
  }
  if (aplica && e.permitePesoPadrao == 1 && e.tipoPesoPadrao == QLatin1String("V")) {
    s.CheckBox5 = {false, false, false};
    s.CheckBox2.habilitado = !e.prix;
    if (e.prix)
      s.CheckBox2.marcado = false;
    else if (e.origem != QLatin1String("I") || e.daEntradaProduto)
      s.CheckBox2.marcado = automatica();
    s.CheckBox1.habilitado = false;
    s.cbPesoPadraoVariavel = {true, true, false};
    return s;
  }
  s.CheckBox5 = {false, true, false};
  s.CheckBox2.habilitado = !e.prix;
  if (e.prix)
    s.CheckBox2.marcado = false;
  else if (e.produtoOuItemMudou && e.edit2Habilitado)
    s.CheckBox2.marcado = automatica();
  s.CheckBox1 = {false, std::nullopt, false};
  s.cbPesoPadraoVariavel = {false, false, std::nullopt};
  return s;
}

PesoPadraoDigitado PesoPadraoInformado(double valor, double p_tara, double vUtilizaEmbalagemPlastica,
                                      double peso_embalagem_agregado, double taraAgregada) {
  PesoPadraoDigitado p;
  p.pesoGravar = valor - p_tara;
  // Typed 10 with tare 1.3, plastic 0.5 and outer 1.2 gives 8.7 to record and 10.7 gross.
  p.pesoBruto = vUtilizaEmbalagemPlastica == 1 ? valor - peso_embalagem_agregado + taraAgregada : valor;
  return p;
}

// The first matching rule wins, so a label date outranks the production date, and that one the
// slaughter date.
rtl::DateTime DataImpressaoProposta(const EntradaDataImpressao& e) {
  if (e.reimpressaoOuTendal) return e.diaProducao;
  if (e.dataEtiqueta) return *e.dataEtiqueta;
  if (e.dataProducao) return *e.dataProducao;
  if (e.dataProducaoDataAbate && e.dataAbate) return *e.dataAbate;
  return e.diaProducao;
}

bool DataImpressaoFutura(rtl::DateTime data, rtl::DateTime servidor) {
  // Whole days are compared: a later hour today is not in the future.
  return rtl::Trunc(data.days) > rtl::Trunc(servidor.days);
}

}  // namespace labelling
