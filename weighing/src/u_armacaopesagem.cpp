#include "weighing/u_armacaopesagem.h"

namespace weighing {

double PesoDaPeca(TelaPesagem tela, double bruto, double tara, double pesoGancheiraOLD) {
  if (tela != TelaPesagem::Quarteio && pesoGancheiraOLD != 0) return bruto - pesoGancheiraOLD;
  return bruto - tara;
}

DecisaoArmacao RegraArmacao(const LeituraPesagem& l, EstadoArmacao& e) {
  DecisaoArmacao d;
  const bool quarteio = l.tela == TelaPesagem::Quarteio;
  const double minimo = l.PesoMinimoNovaPesagem;

  if (!quarteio && e.Estorno)
    d.mensagem = kMensagemModoEstorno;
  else if (l.tela == TelaPesagem::CorteMenor)
    d.mensagem = kMensagemAguardandoPesagem;

  if (!l.estavel) {
    const double valor = quarteio ? l.bruto : l.bruto - e.pesoGancheiraOLD;
    // Unstable, Q re-arms at the threshold, the racks only below it.
    const bool vazia = quarteio ? valor <= minimo : valor < minimo;
    if (!e.Nova_Pesagem && vazia) e.Nova_Pesagem = true;
    if (valor < minimo || valor <= 0) e.AutomaticaRetida = false;
    d.lampada = Lampada::Desarmada;
    return d;
  }

  if (!quarteio) {
    // The reversed piece has left the rack, or the new rack is on the scale:
    // that reading is the new base.
    if (e.Estorno && l.bruto <= e.pesoGancheiraOLD - minimo) {
      e.Estorno = false;
      e.pesoGancheiraOLD = l.bruto;
    }
    if (e.pesandoNovoPallet && l.bruto <= e.pesoGancheiraOLD - minimo) {
      e.pesandoNovoPallet = false;
      e.pesoGancheiraOLD = l.bruto;
    }
  }
  const double valor = quarteio ? l.bruto : l.bruto - e.pesoGancheiraOLD;

  const bool semIdentificacao = (l.tela == TelaPesagem::Gancheira && l.etiquetaVazia) ||
                                (l.tela == TelaPesagem::CorteMenor && l.produtoVazio);
  // The refused piece has left the scale once the reading is below the
  // threshold.
  if (valor < minimo || valor <= 0) e.AutomaticaRetida = false;
  if (semIdentificacao || (!e.Nova_Pesagem && (valor == 0 || valor <= minimo))) {
    e.Nova_Pesagem = true;
    d.lampada = Lampada::Desarmada;
  }
  if (!(valor > 0)) {
    d.mostraPesos = true;
    return d;
  }

  bool arma = e.Nova_Pesagem && valor >= minimo;
  switch (l.tela) {
    case TelaPesagem::Quarteio:
      break;
    case TelaPesagem::Gancheira:
      arma = arma && !l.etiquetaVazia && l.dadosEtiqueta && !l.erro;
      break;
    case TelaPesagem::CorteMenor:
      arma = arma && !l.produtoVazio && !l.erro;
      break;
  }
  if (!arma) {
    d.lampada = Lampada::Desarmada;
    return d;
  }
  d.lampada = Lampada::Armada;
  // G confirms by itself only with both the product and the label read;
  // otherwise it waits armed for F5.
  d.confirmar = l.pesagemAutomatica && !e.AutomaticaRetida &&
                (l.tela != TelaPesagem::Gancheira || (l.dadosProduto && l.dadosEtiqueta));
  return d;
}

}  // namespace weighing
