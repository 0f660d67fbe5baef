/*
 * Seeds a database with one product that can be boxed and builds a label request that fits it.
 * SemeiaPlanta writes the rows, and PedidoCaixa fills a TEtiqueta that repeats their keys as
 * literals, so the two must change together. SorteiaNumeroCaixa draws a box number that a caller
 * can hand to PedidoCaixa, and NomeEstacao spells a station's name as the seeded station rows do.
 */
#include "testsupport/boxstation.h"

#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas_caixa.h"
#include "rtl/datetime.h"

namespace boxstation {

// The rows go in with the referenced ones first: company, then warehouse and line, layout before
// material, material before product, product before the item of table 410. The keys are fixed
// numbers, so the database must not hold these rows yet.
void SemeiaPlanta(const testsupport::TestDatabase& db, int estacoes) {
  db.exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao)
VALUES (21, 'D DESOSSA', 1, '01', 'D', 1, 1);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, producao, dias_limite_producao) VALUES (1, 1, 61, 3);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 0);
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (1, 'CAIXA', 1, 1,
        'SELECT numero_caixa CAIXA, to_char(peso, ''FM990.000'') PESO, to_char(quantidade, ''FM990'') PECAS '
        'FROM kovar_pcp.lote_entrada WHERE numero_caixa = :NUMERO_CAIXA',
        '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^FD<<PECAS>>^FS^XZ');
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (600, 'PICANHA', 1);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               dias_validade, imprimir_etiqueta_producao)
VALUES (950, 3001, 'PICANHA CX', 600, 10, 30, 1);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem,
                                      valida_peso, valida_qtde_peca, retorno_materia_prima)
VALUES (7, 10, 'PRODUCAO', 'PR', 1, 'P', 0, 0, 0);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (410, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida,
                                       id_parametro_lote, limite_minimo_peso)
VALUES (41, 410, 950, 'A', 1000000, 1, 'P', 7, 1);
)SQL"));
  // One row for each g from 1 to estacoes; with 3 the names are ESTACAO01, ESTACAO02 and
  // ESTACAO03. lpad cuts text longer than 2, so the names stay distinct, and equal to
  // NomeEstacao's, up to 99. With 0 no station is written.
  db.exec(QStringLiteral("INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
                         "balanca, tipo_leitor, terminal_sem_porta_serial, resolucao_impressora_zebra) "
                         "SELECT g, 1, 'ESTACAO' || lpad(g::text, 2, '0'), 'TOLEDO', 'L', 0, '1' "
                         "FROM generate_series(1, %1) g")
              .arg(estacoes));
}

// Width 2, base 10, filled with zeros: 7 gives ESTACAO07, as the lpad in SemeiaPlanta does for row
// 7.
QString NomeEstacao(int estacao) { return QStringLiteral("ESTACAO%1").arg(estacao, 2, 10, QLatin1Char('0')); }

// The '01' is the factory code that the seeded production line and the request's
// codigoFabricaCodBar also carry.
QString SorteiaNumeroCaixa() {
  return labelling::NumeroCaixaEtiqueta(ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_NUMERO_CAIXA")), QString(),
                                        false, QStringLiteral("01"));
}

TEtiqueta PedidoCaixa(const QString& estacao, const QString& porta, double pesoBalanca,
                      const QString& numeroCaixa) {
  TEtiqueta etq;
  etq.geraLoteEntrada = true;
  etq.validaTesteira = true;
  etq.imprimeTesteira = true;
  etq.qtdEtiquetas = 1;
  etq.origemProcessoLinha = QStringLiteral("D");
  etq.operacaoProcessoTela = QStringLiteral("PR");
  etq.sequencialProduto = 950;
  etq.codigoProduto = QStringLiteral("3001");
  etq.unidadeMedidaProduto = QStringLiteral("P");
  etq.portaImpressora = porta;
  // pesoBalanca is the gross reading: 10.5 less the tare of 0.5 records 10.0. A reading below 0.5
  // would give a negative weight, as no check is made here.
  labelling::TarasCaixa taras;
  taras.p_tara = 0.5;
  taras.Peso_Gravar = labelling::r3(pesoBalanca - taras.p_tara);  // the scale's weight less the tare shown
  taras.p_quantidade = 1;
  labelling::PoePesosNoPedido(labelling::PesosDaEtiqueta(taras, false, 1), etq);
  etq.numeroCaixa = numeroCaixa;
  etq.codigoFabricaCodBar = QStringLiteral("01");
  // The date is read once, so production, print and expiry dates agree even when the call runs
  // over midnight. The 30 days added below repeat the product's dias_validade.
  const rtl::DateTime hoje = rtl::Date();
  etq.dataProducao = hoje;
  etq.dataImpressa = hoje;
  etq.numeroLote = 10;
  etq.idParametroLote = 7;
  etq.codigoSif = QStringLiteral("4321");
  etq.especieMovimento = QStringLiteral("PRD");
  // The same 61 that the seeded parametros row has in producao.
  etq.tipoMovimento = 61;
  etq.dataValidade = rtl::IncDay(hoje, 30);
  etq.dataCongelamento = rtl::Variant::null();
  etq.sexo = rtl::Variant::null();
  etq.dataAbate = rtl::Variant::null();
  etq.producao = 1;
  etq.idLocalProducao = rtl::Variant::null();
  etq.tipoEmbalagem = rtl::Variant(1.0);
  etq.idTabelaPcp = rtl::Variant(410.0);
  etq.idItemTabelaPcp = rtl::Variant(41.0);
  etq.idLinhaProducao = 21;
  etq.idIdioma = rtl::Variant(1.0);
  etq.idLayoutImpressao = 1;
  etq.nomeTerminal = estacao;
  return etq;
}

}  // namespace boxstation
