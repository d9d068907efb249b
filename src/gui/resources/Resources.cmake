# Pictures embedded in cofferly_gui, taken at build time from the Tango icon theme
# (public domain, Debian package tango-icon-theme; see ICONS.md).
set(cofferly_tango_dir /usr/share/icons/Tango)

# The 64 standard record icons: the icon number is the position in this list. Each is embedded
# at 16, 22 and 32 pixels and as its scalable drawing for the largest size.
set(cofferly_record_icons
  apps/internet-web-browser                        # 0
  categories/applications-internet                 # 1
  apps/internet-mail                               # 2
  actions/mail-message-new                         # 3
  apps/system-users                                # 4
  actions/contact-new                              # 5
  mimetypes/x-office-address-book                  # 6
  apps/preferences-desktop-keyboard-shortcuts      # 7
  actions/system-lock-screen                       # 8
  status/network-wireless-encrypted                # 9
  mimetypes/application-certificate                # 10
  devices/battery                                  # 11
  devices/computer                                 # 12
  places/network-server                            # 13
  places/network-workgroup                         # 14
  devices/network-wired                            # 15
  devices/network-wireless                         # 16
  status/network-transmit-receive                  # 17
  apps/utilities-terminal                          # 18
  apps/preferences-desktop-remote-desktop          # 19
  devices/drive-harddisk                           # 20
  devices/media-floppy                             # 21
  devices/media-flash                              # 22
  devices/drive-removable-media                    # 23
  devices/printer                                  # 24
  devices/camera-photo                             # 25
  devices/camera-video                             # 26
  devices/audio-input-microphone                   # 27
  devices/multimedia-player                        # 28
  devices/input-keyboard                           # 29
  devices/video-display                            # 30
  emblems/emblem-readonly                          # 31
  places/folder                                    # 32
  places/folder-remote                             # 33
  places/user-home                                 # 34
  places/user-desktop                              # 35
  mimetypes/x-office-document                      # 36
  mimetypes/x-office-spreadsheet                   # 37
  mimetypes/x-office-presentation                  # 38
  mimetypes/x-office-drawing                       # 39
  mimetypes/x-office-calendar                      # 40
  mimetypes/text-html                              # 41
  mimetypes/package-x-generic                      # 42
  mimetypes/application-x-executable               # 43
  mimetypes/image-x-generic                        # 44
  mimetypes/audio-x-generic                        # 45
  mimetypes/video-x-generic                        # 46
  apps/accessories-calculator                      # 47
  apps/internet-group-chat                         # 48
  apps/internet-news-reader                        # 49
  apps/system-software-update                      # 50
  apps/utilities-system-monitor                    # 51
  apps/help-browser                                # 52
  categories/applications-games                    # 53
  categories/applications-office                   # 54
  categories/applications-development              # 55
  categories/applications-graphics                 # 56
  categories/preferences-system                    # 57
  emblems/emblem-favorite                          # 58
  emblems/emblem-important                         # 59
  status/dialog-information                        # 60
  status/software-update-urgent                    # 61
  emotes/face-smile                                # 62
  status/weather-few-clouds                        # 63
)
# Markers of the record list's note and attachment columns, and the button row's pictures.
set(cofferly_view_pictures
  "markers/note.png=16x16/apps/accessories-text-editor.png"
  "markers/attachment.png=16x16/status/mail-attachment.png"
  "buttons/details.png=22x22/actions/document-properties.png"
  "buttons/mask.png=22x22/actions/system-lock-screen.png"
  "buttons/reload.png=22x22/actions/view-refresh.png"
  "buttons/newtype.png=22x22/actions/list-add.png"
  "buttons/panel.png=22x22/apps/preferences-system-windows.png"
  "buttons/list.png=22x22/mimetypes/x-office-spreadsheet.png"
  "buttons/tree.png=22x22/apps/system-file-manager.png")

set(qrc_entries "")
set(number 0)
foreach(name ${cofferly_record_icons})
  string(LENGTH "${number}" digits)
  if(digits EQUAL 1)
    set(alias_number "0${number}")
  else()
    set(alias_number "${number}")
  endif()
  foreach(size 16 22 32)
    list(APPEND cofferly_view_pictures
         "record/${size}/${alias_number}.png=${size}x${size}/${name}.png")
  endforeach()
  list(APPEND cofferly_view_pictures "record/svg/${alias_number}.svg=scalable/${name}.svg")
  math(EXPR number "${number} + 1")
endforeach()
list(LENGTH cofferly_record_icons icon_count)
if(NOT icon_count EQUAL 64)
  message(FATAL_ERROR "The standard icon set needs 64 pictures, the list has ${icon_count}")
endif()

foreach(entry ${cofferly_view_pictures})
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} alias)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${entry}" ${from} -1 file)
  if(NOT EXISTS ${cofferly_tango_dir}/${file})
    message(FATAL_ERROR "${cofferly_tango_dir}/${file} is missing: run scripts/install-deps")
  endif()
  string(APPEND qrc_entries "    <file alias=\"${alias}\">${cofferly_tango_dir}/${file}</file>\n")
endforeach()

# The resource file names absolute paths, so it is written into the build tree; CONFIGURE
# rewrites it only when its text changes.
set(view_qrc ${CMAKE_CURRENT_BINARY_DIR}/viewpictures.qrc)
file(CONFIGURE OUTPUT ${view_qrc} CONTENT
     "<RCC>\n  <qresource prefix=\"/view\">\n${qrc_entries}  </qresource>\n</RCC>\n")
qt6_add_resources(view_picture_sources ${view_qrc})
target_sources(cofferly_gui PRIVATE ${view_picture_sources})

find_package(Qt6 REQUIRED COMPONENTS Svg)
target_link_libraries(cofferly_gui PUBLIC Qt6::Svg)
