#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

#include <QList>
#include <QPair>

class QLabel;
class QPushButton;
class QTreeWidget;

// Streets of one district whose names share words with a typed name, the
// closest first, so the user can take an existing street instead of
// registering it again.
class TfrmLogradourosSemelhantes : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmLogradourosSemelhantes(QWidget* parent = nullptr);

    // Inputs.
    QString nmLogradouro;
    QString nmBairro;
    QString nmCidade;
    QString nmEstado;
    QString sgEstado;
    // -1 until the caller sets it; the chosen street (mrYes) or 0 (mrNo) after.
    int idLogradouro = -1;

    QTreeWidget* lsvLogradouros;
    QPushButton* btnUsarLista;
    QPushButton* btnUsarCadastrado;
    QLabel* lblUsarLista;
    QLabel* lblUsarCadastrado;
    db::Query* qryPrincipal;

    // Fills the list from the five texts.
    void VerificaSemelhantes();

    // The search terms of a street name with their weights: the leading
    // words (all of them, then one fewer, down to two) weigh as many words
    // as they hold; every word but the first occurrence of each common
    // street word weighs 1.
    static QList<QPair<QString, int>> Termos(const QString& nome);

    void btnUsarListaClick();
    void btnUsarCadastradoClick();
};
