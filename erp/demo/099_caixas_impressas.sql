-- The demo's boxes were labelled long ago: their labels are out, so none of
-- them is a failed label to take back.
UPDATE kovar_pcp.lote_entrada SET impressa = 1 WHERE coalesce(impressa, 0) = 0;
