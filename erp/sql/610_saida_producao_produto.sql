-- The label screen's product entry and order search: the product's sales
-- line and barcode, its material's layout and block history, technical
-- sheets, the order items' label data, process outputs, lots and the users
-- they are granted to, and the company's day start and production control.

-- Sales lines: origem is the sector letter of the products of the line
-- ('P' boning, 'E', 'M', 'I', 'T' hanging meat).
CREATE TABLE IF NOT EXISTS kovar_ven.linha (
  id_linha numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_ven.linha ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_ven.linha ADD COLUMN IF NOT EXISTS origem varchar(1);

-- Products: sales line, barcode text, standard weight settings, pre-weighing,
-- the date shelf life counts from ('E' label date, else slaughter date) and
-- whether boxes need internal labels, and the product's own piece range.
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS id_linha numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_barra varchar(20);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS permite_peso_padrao numeric(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS tipo_peso_padrao varchar(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS especie_volume varchar(20);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS valida_producao_peso_padrao numeric(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS variacao_peso_padrao_minimo numeric(15,3);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS variacao_peso_padrao_maximo numeric(15,3);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS utiliza_pre_pesagem numeric(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS calcula_validade_sobre varchar(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS exige_etiqueta_interna numeric(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS quantidade_minima_pecas numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS quantidade_maxima_pecas numeric(10);

-- Materials: their label layout; a material is blocked while its latest
-- history row is of tipo 'B' ('D' unblocks).
ALTER TABLE kovar_mat.material ADD COLUMN IF NOT EXISTS id_layout_exp numeric(10);
CREATE TABLE IF NOT EXISTS kovar_mat.historico_bloqueio_material (
  id_historico_bloqueio_material numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_mat.historico_bloqueio_material ADD COLUMN IF NOT EXISTS codigo_material numeric(10);
ALTER TABLE kovar_mat.historico_bloqueio_material ADD COLUMN IF NOT EXISTS tipo varchar(1);
ALTER TABLE kovar_mat.historico_bloqueio_material ADD COLUMN IF NOT EXISTS data_bloqueio timestamp(0);
ALTER TABLE kovar_mat.historico_bloqueio_material ADD COLUMN IF NOT EXISTS usuario varchar(128);
CREATE INDEX IF NOT EXISTS historico_bloqueio_material_ix
  ON kovar_mat.historico_bloqueio_material (codigo_material, data_bloqueio, id_historico_bloqueio_material);
CREATE SEQUENCE IF NOT EXISTS kovar_mat.sq_historico_bloqueio_material;

-- Technical sheets: the materials a product is made of (especie 'M' raw
-- material).
CREATE TABLE IF NOT EXISTS kovar_pcp.ficha_tecnica_item (
  id_ficha_tecnica_item numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pcp.ficha_tecnica_item ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_pcp.ficha_tecnica_item ADD COLUMN IF NOT EXISTS codigo_material numeric(10);
ALTER TABLE kovar_pcp.ficha_tecnica_item ADD COLUMN IF NOT EXISTS especie varchar(1);
ALTER TABLE kovar_pcp.ficha_tecnica_item ADD COLUMN IF NOT EXISTS quantidade numeric(15,4);
CREATE INDEX IF NOT EXISTS ficha_tecnica_item_material_ix ON kovar_pcp.ficha_tecnica_item (codigo_material);

-- Orders: operation, origin and whether boxes carry slaughter lots.
ALTER TABLE kovar_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS lote_abate_etiqueta numeric(1);

-- Order items: what the label of a box of the item carries.
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_processo numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_idioma numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS data_producao timestamp(0);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS data_etiqueta timestamp(0);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS data_abate timestamp(0);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS tara_embalagem numeric(15,4);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS dias_congelamento numeric(5);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS sexo varchar(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS qtd_minima_pecas numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS qtd_maxima_pecas numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS tara_ordem_producao numeric(15,4);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS dias_validade numeric(5);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS imprime_validade numeric(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS percentual_variacao_embalagem numeric(7,3);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS imprimir_data_abate_reprocesso numeric(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS imprime_etiqueta_pallet numeric(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_etiqueta_pallet numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS quantidade_produzida_pallet numeric(15,3);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS unidade_produzida_pallet varchar(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS enderecar_automaticamente numeric(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS pallet_distinto numeric(1);

-- Slaughter destinations: internal labels, and the slaughter date as the
-- production date.
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS exige_etiqueta_interna numeric(1);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS data_producao_data_abate numeric(1);

-- Lines: several open orders to choose from, pieces typed, slaughter lots
-- only for destinations that ask for them.
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS permite_selecionar_op numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS informar_qtde_pecas numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS lote_abate_etiqueta_op_destino numeric(1);

-- Company parameters: the default order, production control by hours, the
-- day start ("HH24:MI") and the shelf storage switches.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_controle_producao numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS hora_inicio_dia varchar(5);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_estocagem_producao numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_estocagem_miudos numeric(1);
ALTER TABLE kovar_pcp.parametros_produto_retorno ADD COLUMN IF NOT EXISTS retorno_mp_etiqueta_por_peca numeric(1);

-- Shelves: level of a shelf, position of a slot.
ALTER TABLE kovar_pcp.prateleira ADD COLUMN IF NOT EXISTS nivel numeric(5);

-- Process outputs: a boning weighing made from the boxes of an origin order
-- item, and the destination order item of the weighing's production order.
CREATE TABLE IF NOT EXISTS kovar_pcp.saida_producao_processos (
  id_saida_producao_processos numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pcp.saida_producao_processos ADD COLUMN IF NOT EXISTS id_item_tabela_pcp numeric(10);
ALTER TABLE kovar_pcp.saida_producao_processos ADD COLUMN IF NOT EXISTS id_pesagem_desossa numeric(12);
ALTER TABLE kovar_pcp.saida_producao_processos ADD COLUMN IF NOT EXISTS id_lote_entrada numeric(12);
CREATE INDEX IF NOT EXISTS saida_producao_processos_item_ix ON kovar_pcp.saida_producao_processos (id_item_tabela_pcp);
ALTER TABLE kovar_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_item_tabela_pcp numeric(10);

-- Lots: company, sector, operation, the piece and weight rules and the
-- leftover flag; the users a lot is granted to.
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS origem varchar(1);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS operacao varchar(2);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS valida_qtde_peca numeric(1);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS sobra_producao numeric(1);
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_lote_usuario (
  id_parametro_lote numeric(10) NOT NULL,
  usuario varchar(128) NOT NULL,
  PRIMARY KEY (id_parametro_lote, usuario)
);

-- Stations' products: the products a station's process outputs (tipo 'S').
CREATE TABLE IF NOT EXISTS kovar_pcp.linha_producao_proc_terminal (
  id_linha_producao_proc_terminal numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.linha_producao_proc_terminal ADD COLUMN IF NOT EXISTS id_linha_producao_processo numeric(10);
ALTER TABLE kovar_pcp.linha_producao_proc_terminal ADD COLUMN IF NOT EXISTS id_parametro_balanca numeric(10);
ALTER TABLE kovar_pcp.linha_producao_proc_terminal ADD COLUMN IF NOT EXISTS tipo varchar(1);
CREATE TABLE IF NOT EXISTS kovar_pcp.linha_proc_terminal_produto (
  id_linha_proc_terminal_produto numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.linha_proc_terminal_produto ADD COLUMN IF NOT EXISTS id_linha_producao_proc_terminal numeric(10);
ALTER TABLE kovar_pcp.linha_proc_terminal_produto ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);

-- The product's registered gross weight (the label screen's weight window).
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS peso_bruto numeric(15,3);
