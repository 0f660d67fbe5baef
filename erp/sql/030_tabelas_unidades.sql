-- Tables that the stored units of 04x-06x read and write, with the columns the
-- screens name for them. Later files extend them with
-- ALTER TABLE ... ADD COLUMN IF NOT EXISTS.

-- Label layouts.
CREATE TABLE IF NOT EXISTS kovar_ven.layout_exp (
  id_layout_exp numeric(10) PRIMARY KEY,
  descricao varchar(200),
  ativo numeric(1) DEFAULT 1,
  data_utilizacao timestamp(0),
  novo_layout numeric(1),
  sql text,
  layout_etiqueta text,
  layout_etiqueta_300dpi text,
  layout_etiqueta_600dpi text,
  prefixo varchar(50),
  extensao varchar(10),
  tipo varchar(10),
  id_idioma numeric(10),
  codigo_empresa numeric(6)
);
CREATE SEQUENCE IF NOT EXISTS kovar_ven.sq_layout_exp;

-- Packaging and products (the part the gross weight needs).
CREATE TABLE IF NOT EXISTS kovar_ven.embalagem (
  id_embalagem numeric(10) PRIMARY KEY,
  descricao varchar(200),
  peso numeric(15,4),
  utiliza_embalagem_plastica numeric(1),
  peso_embalagem_plastica numeric(15,4)
);
CREATE TABLE IF NOT EXISTS kovar_ven.produto (
  sequencial_produto numeric(10) PRIMARY KEY,
  codigo_produto numeric(10) UNIQUE,
  descricao varchar(200),
  id_embalagem numeric(10),
  quantidade_embalagem numeric(10,3),
  embalagem_individual numeric(15,4),
  embalagem_coletiva numeric(15,4),
  codigo_almoxarifado numeric(10),
  peso_liquido numeric(15,3),  -- standard net weight: with the packaging, the gross weight
  -- what the weighing screens read: the carcass sex and classification the
  -- product takes ('CCO' hangs on trolleys), whether it hangs on a hook
  -- rack, its own trolley and hook tares (0: the company's), shelf life,
  -- boxes per pallet, the quartering stock label and how stock moves ('S':
  -- no stock box); ignorar_sexo 1: any carcass sex
  sexo varchar(1),
  ignorar_sexo numeric(1),
  tipo_classificacao varchar(3),
  utiliza_gancheira numeric(1),
  tara_gancheira numeric(15,4),
  tara_carretilha numeric(15,4),
  dias_validade numeric(5),
  quantidade_caixa_pallet numeric(10),
  imprime_etiqueta_quarteio numeric(1),
  forma_movimentacao varchar(1),
  -- the weight range of a piece when the order item has none, and whether
  -- the product is a hindquarter (a P.A. piece of that side is then gone)
  limite_peso_minimo numeric(15,3),
  limite_peso_maximo numeric(15,3),
  quarto_traseiro numeric(1)
);
-- The product's bar codes per company and standard ("13": GTIN-13).
CREATE TABLE IF NOT EXISTS kovar_ven.produto_ean (
  sequencial_produto numeric(10) NOT NULL,
  codigo_empresa numeric(6) NOT NULL,
  padrao varchar(2) NOT NULL,
  codigo_ean varchar(20) NOT NULL,
  PRIMARY KEY (codigo_empresa, padrao, codigo_ean)
);

-- Station scale items.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_balanca_item (
  id_parametro_balanca_item numeric(10) PRIMARY KEY,
  id_parametro_balanca numeric(10),
  id_balanca numeric(10),
  padrao numeric(1),
  descricao_balanca varchar(200),
  porta varchar(60),
  comunicacao varchar(1),
  ip varchar(60),
  ip_porta numeric(5),
  detectar_porta_serial numeric(1),
  armazena_buffer numeric(1),
  sleep numeric(10),
  caracter_estab varchar(10),
  caracter_zerada varchar(10),
  mascara_string_peso varchar(60),
  utiliza_estabilizacao_balanca numeric(1),
  tamanho_buffer numeric(10),
  tamanho_string numeric(10),
  numero_decimais numeric(2),
  inicio_string numeric(5),
  fim_string numeric(5),
  posicoes_peso numeric(5),
  posicoes_estab numeric(5),
  quantidade_verificacao_peso numeric(5),
  variacao_verificacao_peso numeric(15,4),
  bits_segundos numeric(10),
  bits_dados numeric(2),
  bits_parada numeric(3,1),
  paridade varchar(20),
  controle_fluxo varchar(20),
  intervalo_peso numeric(10),
  forma_envio_peso numeric(2),
  posicao_inicio_seq_pesagem numeric(5),
  tamanho_seq_pesagem numeric(5),
  comando_leitura_balanca numeric(5),
  protocolo_captura_peso numeric(5)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_parametro_balanca_item;

-- Production orders, their items, shifts and production-hours history.
CREATE TABLE IF NOT EXISTS kovar_pcp.turno (
  id_turno numeric(10) PRIMARY KEY,
  descricao varchar(100),
  hora_inicio varchar(5) NOT NULL CHECK (hora_inicio ~ '^([01][0-9]|2[0-3]):[0-5][0-9]$'),
  hora_fim varchar(5) NOT NULL CHECK (hora_fim ~ '^([01][0-9]|2[0-3]):[0-5][0-9]$')
);
CREATE TABLE IF NOT EXISTS kovar_pcp.tabela_pcp (
  id_tabela_pcp numeric(10) PRIMARY KEY,
  descricao varchar(200),
  codigo_empresa numeric(6),
  id_linha_producao numeric(10),
  situacao varchar(1) DEFAULT 'A',
  operacao varchar(2),
  origem varchar(1),
  data_programacao timestamp(0),
  prioridade numeric(10),
  id_ordem_venda numeric(10),
  id_turno numeric(10),
  data_encerramento timestamp(0),
  usuario_encerramento varchar(128)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_tabela_pcp;
CREATE TABLE IF NOT EXISTS kovar_pcp.item_tabela_pcp (
  id_item_tabela_pcp numeric(10) PRIMARY KEY,
  id_tabela_pcp numeric(10) NOT NULL,
  sequencial_produto numeric(10),
  situacao varchar(1) DEFAULT 'A',
  quantidade_produzir numeric(15,3),
  tolerancia numeric(7,3),
  prioridade_producao numeric(10),
  -- 'U' counts boxes, anything else weighs them
  tipo_unidade_medida varchar(1),
  limite_minimo_peso numeric(15,3),
  limite_maximo_peso numeric(15,3),
  id_parametro_lote numeric(10)
);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_tabela_ix ON kovar_pcp.item_tabela_pcp (id_tabela_pcp);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_item_tabela_pcp;
-- situacao: 'A' running, 'S' resumed, 'P' stopped, 'F' finished.
CREATE TABLE IF NOT EXISTS kovar_pcp.historico_horas_tabela_pcp (
  id_historico_horas_tabela_pcp numeric(10) PRIMARY KEY,
  id_tabela_pcp numeric(10) NOT NULL,
  situacao varchar(1) NOT NULL,
  data_inicio timestamp(0) NOT NULL,
  data_fim timestamp(0),
  usuario varchar(128)
);
CREATE INDEX IF NOT EXISTS historico_horas_tabela_ix ON kovar_pcp.historico_horas_tabela_pcp (id_tabela_pcp);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_historico_horas_tabela_pcp;

-- Warehouses, chambers and addresses.
CREATE TABLE IF NOT EXISTS kovar_mat.almoxarifado (
  codigo_almoxarifado numeric(10) PRIMARY KEY,
  descricao varchar(200),
  codigo_empresa numeric(6)
);
CREATE TABLE IF NOT EXISTS kovar_mat.camara (
  id_camara numeric(10) PRIMARY KEY,
  codigo_camara numeric(10),
  descricao varchar(200),
  numero_camara numeric(10),
  tipo_camara varchar(1)  -- 'P' production chamber
);
CREATE TABLE IF NOT EXISTS kovar_mat.endereco_almoxarifado (
  id_endereco_almoxarifado numeric(10) PRIMARY KEY,
  descricao varchar(200),
  codigo_almoxarifado numeric(10),
  id_camara numeric(10),
  ativo numeric(1) DEFAULT 1,
  unico numeric(1) DEFAULT 1,
  alocado numeric(1) DEFAULT 0,
  busca varchar(200),
  -- 'U' one position, 'C' collective of numero_posicoes; modo_armazenagem
  -- 'C' boxes and pieces (empty: 'C'), else pallets; permite_misturar_produtos
  -- 0: one product only (empty: 1)
  tipo_endereco varchar(1),
  numero_posicoes numeric(10),
  modo_armazenagem varchar(1),
  permite_misturar_produtos numeric(1)
);

-- Pallets.
CREATE TABLE IF NOT EXISTS kovar_pcp.pallet (
  id_pallet numeric(10) PRIMARY KEY,
  sequencial_produto numeric(10),
  data_abertura timestamp(0),
  usuario_abertura varchar(128),
  situacao varchar(1) DEFAULT 'I',
  codigo_almoxarifado numeric(10),
  codigo_cliente numeric(10),
  id_camara numeric(10),
  id_endereco_almoxarifado numeric(10),
  id_ordem_venda numeric(10),
  desmontar_automatico numeric(1),
  id_destino_abate numeric(10),
  tipo varchar(1),
  tara_pallet numeric(15,4),
  tara_rack numeric(15,4),
  tara_strech numeric(15,4),
  tara_cantoneira numeric(15,4),
  id_item_tabela_pcp numeric(10),
  origem varchar(1),
  nome_terminal varchar(100),
  -- A hook rack is opened and closed with its first piece.
  data_encerramento timestamp(0),
  usuario_encerramento varchar(128),
  destino varchar(3),
  id_contrato numeric(10),
  peso numeric(15,3)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_pallet;

-- Stock boxes.
CREATE TABLE IF NOT EXISTS kovar_pcp.lote_entrada (
  id_lote_entrada numeric(12) PRIMARY KEY,
  numero_caixa varchar(30),
  data_producao timestamp(0),
  sequencial_produto numeric(10),
  peso numeric(15,3),
  tipo_movimento numeric(10),
  especie_movimento varchar(10),
  id_parametro_lote numeric(10),
  data_validade timestamp(0),
  quantidade numeric(15,3),
  tipo_embalagem numeric(10),
  tara_total numeric(15,4),
  reimpressao numeric(1),
  producao numeric(1),
  reprocessamento numeric(1),
  cancelado numeric(1) DEFAULT 0,
  estorno numeric(1) DEFAULT 0,
  expedido numeric(1) DEFAULT 0,
  liberado numeric(1),
  liberado_saida numeric(1),
  quarteio numeric(1),  -- 1: a box of the quartering screen
  segunda_via numeric(1) DEFAULT 0,
  tara_embalagem numeric(15,4),
  tara_caixa numeric(15,4),
  id_tabela_pcp numeric(10),
  id_idioma numeric(10),
  id_item_tabela_pcp numeric(10),
  id_item_pedido_lote numeric(10),
  data_impressa timestamp(0),
  data_abate timestamp(0),
  id_lote_anterior numeric(12),
  data_congelamento timestamp(0),
  sexo varchar(1),
  codigo_sif varchar(20),
  id_local_producao numeric(10),
  id_linha_producao numeric(10),
  id_ordem_venda numeric(10),
  id_pallet numeric(10),
  codigo_almoxarifado numeric(10),
  nome_terminal varchar(100),
  peso_padrao_real numeric(15,3),
  id_processo numeric(10),
  agruparprocesso numeric(1),
  utiliza_processo_producao numeric(1),
  qtde_vara numeric(10),
  id_gancheira numeric(10),
  id_recipiente_industrial numeric(10),
  tara_total_vara numeric(15,4),
  peso_recipiente numeric(15,4),
  id_recepcao_origem numeric(12),
  id_rastreio_origem numeric(12),
  -- Boxes of the weighing screens: where the piece is stored and how it was cut.
  id_endereco_almoxarifado numeric(10),
  id_camara numeric(10),
  corte_menor numeric(1),
  quarteio_sem_corte_menor numeric(1),
  quantidade_gancheira numeric(10),
  id_motivo_estorno numeric(10),
  data_estorno timestamp(0),
  usuario_estorno varchar(128),
  data_etiqueta timestamp(0) DEFAULT clock_timestamp()::timestamp(0),
  data_criacao timestamp(0) DEFAULT clock_timestamp()::timestamp(0),
  usuario_criacao varchar(128) DEFAULT user
);
CREATE INDEX IF NOT EXISTS lote_entrada_numero_caixa_ix ON kovar_pcp.lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS lote_entrada_pallet_ix ON kovar_pcp.lote_entrada (id_pallet);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_lote_entrada;

-- Stock ledger of boxes; tipo_lancamento 'E' entry, 'S' exit.
CREATE TABLE IF NOT EXISTS kovar_pcp.conta_corrente_lote (
  id_conta_corrente_lote numeric(12) PRIMARY KEY,
  id_lote_entrada numeric(12) NOT NULL,
  id_nota_fiscal numeric(12),
  id_item_nota_fiscal numeric(12),
  id_ordem_venda numeric(10),
  id_item_pedido_lote numeric(10),
  id_romaneio numeric(12),
  sequencial_produto numeric(10),
  codigo_almoxarifado numeric(10),
  numero_caixa varchar(30),
  data_producao timestamp(0),
  peso numeric(15,3),
  id_lote_entrada_origem numeric(12),
  tipo_movimento numeric(10),
  especie_movimento varchar(10),
  observacao varchar(4000),
  tipo_lancamento varchar(1) NOT NULL CHECK (tipo_lancamento IN ('E', 'S')),
  estorno numeric(1) DEFAULT 0,
  data_criacao timestamp(0) NOT NULL,
  usuario_criacao varchar(128)
);
CREATE INDEX IF NOT EXISTS conta_corrente_lote_lote_ix ON kovar_pcp.conta_corrente_lote (id_lote_entrada);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_conta_corrente_lote;

-- Boxes taken back because their label failed, with the reason.
CREATE TABLE IF NOT EXISTS kovar_pcp.lote_entrada_nao_impresso (
  id_lote_entrada_nao_impresso numeric(12) PRIMARY KEY,
  id_lote_entrada numeric(12) NOT NULL,
  numero_caixa varchar(30),
  sequencial_produto numeric(10),
  peso numeric(15,3),
  motivo varchar(4000),
  nome_terminal varchar(100),
  data_criacao timestamp(0) NOT NULL,
  usuario_criacao varchar(128)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_lote_entrada_nao_impresso;

-- Reversal reasons and reversals waiting for approval (situacao 'P' pending).
CREATE TABLE IF NOT EXISTS kovar_pcp.motivo_estorno_producao (
  id_motivo_estorno numeric(10) PRIMARY KEY,
  descricao varchar(200)
);
CREATE TABLE IF NOT EXISTS kovar_pcp.solicitacao_estorno_producao (
  id_solicitacao_estorno_producao numeric(12) PRIMARY KEY,
  id_lote_entrada numeric(12) NOT NULL,
  id_motivo_estorno_producao numeric(10),
  situacao varchar(1) NOT NULL DEFAULT 'P',
  data_solicitacao timestamp(0) NOT NULL,
  usuario_solicitacao varchar(128)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_solicitacao_estorno_producao;
