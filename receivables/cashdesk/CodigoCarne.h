#pragma once
// The booklet code box of the forms that load a booklet by its code
// ("1234-1"): its kind kept as it is typed, Enter loads a code of a known kind
// or the booklet of a sale whose number alone was typed (otherwise it says
// what to type), and its button loads the booklet of a sale or duplicata
// picked in the look-up.
#include "platform/ui/TButtonedEdit.h"

#include <QString>
#include <functional>

class TfrmSimples;

class TCodigoCarne : public TButtonedEdit {
    Q_OBJECT
public:
    static inline const QString MsgCodigoInvalido =
            QStringLiteral("Verifique o código informado!\r\rDigite o número da venda, ou o código "
                           "do carnê: o número seguido de \"-1\" para "
                           "uma venda (ex.: 3-1) ou de \"-2\" para uma duplicata (ex.: 15-2). O "
                           "botão ao lado localiza a venda ou a duplicata.");

    // `carrega` loads the booklet of a code; events run through `form`.
    TCodigoCarne(TfrmSimples* form, std::function<void(const QString&)> carrega);

    // The kind of the code in the box (RetornaTipoCarne): 1 sale, 2 duplicata, -1 none.
    int Tipo = -1;

    void KeyDown();
    void RightButtonClick();
    // Shows the code of the booklet the form loaded.
    void Mostra(const QString& cdCarne, int tipo);

private:
    std::function<void(const QString&)> m_carrega;
};
