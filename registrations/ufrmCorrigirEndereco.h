#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The merge windows of the address registry: the user picks the rows of one
// parent that are the same place under different spellings, types the correct
// name, and the merge creates the correct row, moves everything that pointed
// to the picked rows onto it and deletes them, all or nothing.
class TfrmCorrigirEndereco : public TfrmSimples {
    Q_OBJECT
public:
    // What tells the three windows apart besides their parent choosers.
    struct Definicao {
        QString caption;
        const char* nomeCandidatos; // object name of the candidate list
        QString rotuloCandidatos;
        QString rotuloSelecionadas;
        const char* nomeCorreto; // object name of the correct-name box
        QString rotuloCorreto;
        QString msgSelecaoVazia;
        QString msgNomeVazio;
        QString msgSucesso;
        QString spi, spu, spd;          // insert, repoint and delete procedures
        QString chaveNova;              // key output of the insert
        QString paramNovo, paramAntigo; // of the repointing procedure
        QString chaveExclui;            // of the delete procedure
        int cdOperacao;                 // the operation that allows the merge
    };

    TfrmCorrigirEndereco(const Definicao& definicao, QWidget* parent = nullptr);

    QListWidget* lbCandidatos;
    QListWidget* lbSelecionadas;
    QLabel* lblCandidatos;
    QLabel* lblSelecionadas;
    QLineEdit* edtCorreto;
    QPushButton* btnAdicionar;
    QPushButton* btnRemover;
    QPushButton* btnGravar;
    db::Query* qryDados;
    db::StoredProc SPI;
    db::StoredProc SPU;
    db::StoredProc SPD;

    void btnAdicionarClick();
    void btnRemoverClick();
    void lbCandidatosDblClick() { btnAdicionarClick(); }
    void lbSelecionadasDblClick() { btnRemoverClick(); }
    void btnGravarClick();

protected:
    void FormShow() override;

    // The parent chosen (0 while none is).
    virtual int ChavePai() const = 0;
    // The candidates of the parent: key and name columns "id", "nome", the
    // parent bound as :idPai.
    virtual QString SqlCandidatos() const = 0;
    // Fills the parent chooser(s) and empties what depends on them.
    virtual void MontaPais() = 0;
    // Parameters of the insert of the correct row.
    virtual void SetInsertCorreto() = 0;
    // Further checks before a merge (the street's CEP).
    virtual bool ValidaCorretos() { return true; }
    // Empties the correct values.
    virtual void LimpaCorretos();

    // Candidates reloaded for the chosen parent, picks and correct values emptied.
    void TrocaPai();
    // Both lists emptied.
    void LimpaListas();
    // Runs the merge in one transaction; true when it was committed.
    bool Corrige();

    // Where the derived windows put their parent choosers and extra fields.
    QFormLayout* layPais;
    QFormLayout* layCorretos;

    // Fills a combo from qryDados (first item `primeiro`, key 0).
    void MontaCombo(class QComboBox* cmb, const QString& sql, const QString& primeiro,
                    const db::Params& params = {});

private:
    static void move(QListWidget* de, QListWidget* para);
    Definicao m_def;
};
