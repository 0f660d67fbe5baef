-- Stored units of sales: label layout bookkeeping and packed gross weight.

-- KOVAR_VEN.pkg_layout_exp.setar_data_utilizacao: the layout was used now.
CREATE OR REPLACE PROCEDURE pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE kovar_ven.layout_exp SET data_utilizacao = clock_timestamp()::timestamp(0) WHERE id_layout_exp = p_id_layout_exp;
END $$;

-- KOVAR_VEN.PESO_BRUTO_PRODUTO(product, net weight[, pieces, boxes, box tare]):
-- net weight + pieces x individual packaging + boxes x (box tare, else the
-- packaging's weight, + collective packaging). Without pieces and boxes: one
-- box of the product's standard quantity. Null for an unknown product.
CREATE OR REPLACE FUNCTION kovar_ven.peso_bruto_produto(
  p_sequencial_produto numeric, p_peso_liquido numeric,
  p_quantidade_pecas numeric DEFAULT NULL, p_quantidade_caixas numeric DEFAULT NULL, p_tara numeric DEFAULT NULL)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(p_peso_liquido, 0)
         + coalesce(p_quantidade_pecas, p.quantidade_embalagem, 0) * coalesce(p.embalagem_individual, 0)
         + coalesce(p_quantidade_caixas, 1)
           * (coalesce(nullif(p_tara, 0), e.peso, 0) + coalesce(p.embalagem_coletiva, 0))
    FROM kovar_ven.produto p
    LEFT JOIN kovar_ven.embalagem e ON e.id_embalagem = p.id_embalagem
   WHERE p.sequencial_produto = p_sequencial_produto
$$;
