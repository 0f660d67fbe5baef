-- Pallet address query: the columns it reads (the tables come with the
-- shared ERP tables; these only make sure the columns are there).
ALTER TABLE kovar_mat.endereco_almoxarifado ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric(10);
ALTER TABLE kovar_mat.endereco_almoxarifado ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_mat.endereco_almoxarifado ADD COLUMN IF NOT EXISTS alocado numeric(1) DEFAULT 0;
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS id_pallet numeric(10);
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS situacao varchar(1) DEFAULT 'I';
ALTER TABLE kovar_pcp.pallet ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_produto numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS descricao varchar(200);
