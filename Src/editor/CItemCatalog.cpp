#include "editor/CItemCatalog.h"

CItemCatalog g_ItemCatalog;

CItemCatalog::CItemCatalog()
    : m_items{
          {
              {"name", "Pizza"},
              {"desc", "America's favorite thick crust pizza - crispy on the outside, soft and "
                       "chewy on the inside."},
              {"thumbnail", "thumbnail\\pizza1"},
          },
          {
              {"name", "Money"},
              {"desc", "United States Dollars"},
              {"thumbnail", "thumbnail\\money"},
          },
          {
              {"name", "Skateboard"},
              {"desc", "Skateboard"},
              {"thumbnail", "thumbnail\\skateboard"},
              {"icon", "thumbnail\\skateboard"},
              {"speed", "1"},
              {"ollie", "1"},
              {"grid", "1"},
              {"mobility", "1"},
              {"price", "10"},
              {"deck", "0"},
          },
      } {}
