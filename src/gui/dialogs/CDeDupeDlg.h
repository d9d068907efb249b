#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace cofferly {

class CRecord;

// "Duplicate Records": how many duplicates were found and field 1 of each, sorted; Yes deletes
// them, No leaves them.
class CDeDupeDlg : public QDialog {
    Q_OBJECT
public:
    CDeDupeDlg(const std::string& prompt, const std::vector<CRecord*>& duplicates,
               QWidget* parent = nullptr);

    std::size_t Count() const { return m_count; }

private:
    std::size_t m_count;
};

} // namespace cofferly
