-- Whether a shop of the fiscal-manager route may issue NFC-e through the
-- manager's cloud (until now only the shop with key 24 did).
ALTER TABLE tbgLoja ADD COLUMN flNFCeManager {BOOL} NOT NULL DEFAULT 0;
UPDATE tbgLoja SET flNFCeManager = 1 WHERE idLoja = 24;
