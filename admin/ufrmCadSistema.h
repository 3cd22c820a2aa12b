#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The registered systems and, on "Versões", the versions of the selected one:
// a new version is prepared with a suggested number and handed to the
// release tool; an existing one is edited, deleted, made the minimum,
// activated or deactivated.
class TfrmCadSistema : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadSistema(QWidget* parent = nullptr);

    QLineEdit* edtNmSistema;
    QLineEdit* edtURL;
    QCheckBox* chbFlExibirNoPortal;
    QCheckBox* chbAtivo;
    QWidget* tbsVersoes;
    QLabel* lblVersoes;
    QTreeWidget*
            lsvVersoes; // "Ativa", "Versão", "Data", "Descrição", "idProtocolo"; item data = idVersaoSistema
    QPushButton* btnIncluir;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QMenu* popAcoes;
    QAction* Aterar1;
    QAction* Excluir1;
    QAction* Minima1;
    QAction* Ativar1;
    QAction* Desativar1;

    int idVersaoSistema = 0; // the version being edited

    using Partes = std::array<int, 4>;
    // The number suggested after the newest one: the last part plus one; a
    // part that reaches 10 becomes 0 and carries into the part before it (the
    // first part has no limit). 2.0.8.9 gives 2.0.9.0, 9.9.9.9 gives 10.0.0.0.
    static Partes ProximaVersao(const Partes& ultima);
    // The suggestion for the system shown: 1.0.0.0 when it has no version yet.
    Partes SugereVersao();
    static QString TextoVersao(const Partes& p);

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void MontaVersoes();
    void btnIncluirClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void MinimaClick();
    void AtivarClick();
    void DesativarClick();

protected:
    void FormShow() override;

private:
    QTreeWidgetItem* versaoSelecionada() const;
    static bool ehMinima(const QTreeWidgetItem* it);
    void habilitaFerramenta();
};
