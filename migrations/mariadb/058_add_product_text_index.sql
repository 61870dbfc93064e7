-- The server build searches product names, SKUs and barcodes by scanning them: the trigram
-- index of the SQLite build has no counterpart here. The step is kept so that both engines
-- number their migrations alike.
DO 0;
