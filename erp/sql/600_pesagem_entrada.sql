-- The weighing entry screens: the lines an operator works on, the company's
-- weighing parameters, the weighings of the day (KOVAR_PCP.QUARTEIO), the
-- reversal rights and the address blocks with their motives.

-- Lines: the piece control switch.
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS desativar_controle_pc_produz numeric(1);
-- Destinations: 1 counts the pieces a boning order may produce.
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS utiliza_controle_peca numeric(1);

-- Families and groups carry codes; an order belongs to a family.
ALTER TABLE kovar_pcp.familia ADD COLUMN IF NOT EXISTS codigo_familia varchar(20);
ALTER TABLE kovar_pcp.grupo ADD COLUMN IF NOT EXISTS codigo_grupo varchar(20);
ALTER TABLE kovar_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS id_familia numeric(10);

-- Movement types and the species an entry movement relates to.
CREATE TABLE IF NOT EXISTS kovar_mat.tipo_movimentacao (
  codigo_tipo_movimentacao numeric(10) PRIMARY KEY,
  descricao varchar(200),
  codigo_especie varchar(10),
  especie_relacionada varchar(10)
);

-- Weighing parameters of the company.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tipo_mov_quarteio_entrada numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tipo_mov_quarteio_saida numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS endereco_almox_quarteio numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tara_carretilha numeric(15,4);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tara_gancheira numeric(15,4);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS ordem_producao_quarteio numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS layout_quarteio numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS layout_gancheira numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS layout_pallet_homogeneo numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS limite_peso_minimo_quarteio numeric(7,3);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS pecas_maxima_gancheira numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS limite_tempo_estorno_etiqueta numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_bloq_mot_desclas_quart numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS imprime_etiq_estoque_quartos numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS validar_padrao_etq_rastreab numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS padrao_etq_rastreabilidade varchar(60);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS bloqueia_quarteio_pesagem_conf numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS dias_bloqueio_quarteio_abate numeric(5);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_bloq_quarteio_dt_abate numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS desmontar_gancheira_automatic numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS imprimir_etq_gancheira_pallet numeric(1);

-- Racks are allocated to an address at a date.
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS data_alocacao timestamp(0);
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS usuario_alocacao varchar(128);

-- Weighings: one row per weighed quarter or rack piece; origem 'Q'
-- quartering, 'G' hook rack, 'C' boning line. A reversal sets data_estorno.
CREATE TABLE IF NOT EXISTS kovar_pcp.quarteio (
  id_quarteio numeric(12) PRIMARY KEY,
  codigo_almoxarifado numeric(10),
  id_endereco_almoxarifado numeric(10),
  sequencial_produto numeric(10),
  id_carcaca_pesagem numeric(12),
  data_movimentacao timestamp(0),
  peso numeric(15,3),
  tara numeric(15,4),
  usuario_criacao varchar(128),
  id_linha_producao numeric(10),
  forma_pesagem varchar(1),
  tipo_peca numeric(2),
  id_lote_entrada_saida numeric(12),
  id_registro_abate numeric(13),
  banda numeric(2),
  origem varchar(1),
  historico_estoque varchar(4000),
  id_pallet numeric(10),
  nome_terminal varchar(100),
  id_tabela_pcp numeric(10),
  id_lote_entrada numeric(12),
  id_lote_anterior numeric(12),
  data_estorno timestamp(0),
  usuario_estorno varchar(128),
  -- The moment the server made the row (the movement date is the screen's
  -- and may rightly differ): a reversal's time limit counts from it.
  data_criacao timestamp(0) DEFAULT clock_timestamp()::timestamp(0)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_quarteio;
CREATE INDEX IF NOT EXISTS quarteio_linha_data_ix ON kovar_pcp.quarteio (id_linha_producao, data_movimentacao);
CREATE INDEX IF NOT EXISTS quarteio_pallet_ix ON kovar_pcp.quarteio (id_pallet);
CREATE INDEX IF NOT EXISTS quarteio_lote_entrada_ix ON kovar_pcp.quarteio (id_lote_entrada);

-- Reversal rights per company and user.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_usuario_estorno (
  codigo_empresa numeric(6) NOT NULL,
  usuario varchar(128) NOT NULL,
  tipo_permissao_estorno varchar(1),
  forma_leitura varchar(1),
  PRIMARY KEY (codigo_empresa, usuario)
);

-- Address blocks: situacao 'B' blocks an address; its history keeps each
-- block ('B') and release with the motive.
ALTER TABLE kovar_mat.endereco_almoxarifado ADD COLUMN IF NOT EXISTS situacao varchar(1);
CREATE TABLE IF NOT EXISTS kovar_mat.motivo_bloqueio_endereco (
  id_motivo_bloqueio_endereco numeric(10) PRIMARY KEY,
  descricao varchar(200)
);
CREATE TABLE IF NOT EXISTS kovar_mat.historico_bloqueio_endereco (
  id_historico_bloqueio_endereco numeric(12) PRIMARY KEY,
  id_endereco_almoxarifado numeric(10) NOT NULL,
  id_motivo_bloqueio_endereco numeric(10),
  tipo varchar(1),
  data timestamp(0),
  usuario varchar(128)
);
CREATE SEQUENCE IF NOT EXISTS kovar_mat.sq_historico_bloqueio_endereco;
CREATE INDEX IF NOT EXISTS historico_bloqueio_endereco_ix
  ON kovar_mat.historico_bloqueio_endereco (id_endereco_almoxarifado);
