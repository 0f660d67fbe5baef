-- Pallet assembly of hook pieces: the company's switches the screen reads
-- (MENSAGEM_AUTOMATICA 1: its messages close by themselves;
-- INFORMA_CAMARA_ENDERECAMENTO 0: the chamber is taken from the address).
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS mensagem_automatica numeric(1) DEFAULT 0;
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS imp_etiqueta_montagem_pallet numeric(1) DEFAULT 0;
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS informa_camara_enderecamento numeric(1) DEFAULT 1;
