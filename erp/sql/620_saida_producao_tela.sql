-- The production exit label screen's set-up: the company's production
-- parameters it reads at show (movement types of production, reprocess and
-- reclassification, automatic printing per sector, the box-number query, the
-- stop control and the reversal and second-copy settings), the cattle-side
-- switch of the UE market, and the movement species of the types.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS producao numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS reprocessamento numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS reclassificacao numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS miudos numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS desossa numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tipo_mov_industrializado numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS atualiza_tara_embalagem numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS informar_layout_reprocesso numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS impressao_automatica_producao numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS impressao_automatica_miudos numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS impressao_automatica_tendal numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS sql_carne_com_osso text;
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS desmontar_pallet_ler_etq_exp numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS imprime_lote_abate_testeira numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_controle_paradas numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS id_motivo_estorno numeric(10);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_coleta_amostra_lote numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS quantidade_segunda_via numeric(3);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS confirmar_produto_saida_prod numeric(1);

ALTER TABLE kovar_pec.parametros ADD COLUMN IF NOT EXISTS habilitado_ue numeric(1);
