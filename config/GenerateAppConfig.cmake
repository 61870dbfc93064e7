# Turns config/quvenda.json into C++ at configure time: the generated source defines
# AppConfig::generated(), so nothing of the configuration is read from disk at run time.
# The embedded assets it names are published in the global property QUVENDA_ASSET_FILES
# (paths relative to public/) for the resource build.

function(_quvenda_cpp_text out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "QStringLiteral(\"${value}\")" PARENT_SCOPE)
endfunction()

# A JSON array of texts (at the given member path) as a C++ braced list of QStrings.
function(_quvenda_cpp_text_list out json)
  string(JSON count LENGTH "${json}" ${ARGN})
  set(items "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON item GET "${json}" ${ARGN} ${i})
      _quvenda_cpp_text(text "${item}")
      list(APPEND items "${text}")
    endforeach()
  endif()
  list(JOIN items ", " joined)
  set(${out} "{${joined}}" PARENT_SCOPE)
endfunction()

function(_quvenda_cpp_bool out json)
  string(JSON value GET "${json}" ${ARGN})
  if(value)
    set(${out} "true" PARENT_SCOPE)
  else()
    set(${out} "false" PARENT_SCOPE)
  endif()
endfunction()

function(quvenda_generate_app_config json_file out_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)
  set(body "")

  foreach(field productName version identifier)
    string(JSON value GET "${json}" ${field})
    _quvenda_cpp_text(text "${value}")
    string(APPEND body "    config.${field} = ${text};\n")
  endforeach()
  _quvenda_cpp_text_list(authors "${json}" authors)
  string(APPEND body "    config.authors = ${authors};\n")

  string(JSON window_count LENGTH "${json}" windows)
  math(EXPR last_window "${window_count} - 1")
  foreach(w RANGE ${last_window})
    string(APPEND body "    {\n" "        WindowConfig window;\n")
    foreach(field label page)
      string(JSON value GET "${json}" windows ${w} ${field})
      _quvenda_cpp_text(text "${value}")
      string(APPEND body "        window.${field} = ${text};\n")
    endforeach()
    # Every window is titled with the product name.
    string(APPEND body "        window.title = config.productName;\n")
    foreach(field width height)
      string(JSON value GET "${json}" windows ${w} ${field})
      string(APPEND body "        window.${field} = ${value};\n")
    endforeach()
    foreach(field maximized visible focus resizable maximizable minimizable closable decorations
                  center fullscreen alwaysOnTop skipTaskbar)
      _quvenda_cpp_bool(value "${json}" windows ${w} ${field})
      string(APPEND body "        window.${field} = ${value};\n")
    endforeach()
    string(APPEND body "        config.windows.append(window);\n" "    }\n")
  endforeach()

  string(JSON permission_count LENGTH "${json}" permissions)
  math(EXPR last_permission "${permission_count} - 1")
  foreach(p RANGE ${last_permission})
    string(JSON set_name MEMBER "${json}" permissions ${p})
    _quvenda_cpp_text(set_text "${set_name}")
    _quvenda_cpp_text_list(commands "${json}" permissions ${set_name})
    string(APPEND body "    config.permissions.insert(${set_text}, QStringList${commands});\n")
  endforeach()

  _quvenda_cpp_text_list(scope "${json}" fileScope)
  string(APPEND body "    config.fileScope = ${scope};\n")
  _quvenda_cpp_text_list(schemes "${json}" http schemes)
  string(APPEND body "    config.httpSchemes = ${schemes};\n")
  _quvenda_cpp_text_list(hosts "${json}" http allowedHosts)
  string(APPEND body "    config.allowedHosts = ${hosts};\n")
  _quvenda_cpp_text_list(opener "${json}" opener allowedSchemes)
  string(APPEND body "    config.openerSchemes = ${opener};\n")

  set(assets "")
  string(JSON icon_count LENGTH "${json}" assets appIcons)
  math(EXPR last_icon "${icon_count} - 1")
  foreach(i RANGE ${last_icon})
    string(JSON colour GET "${json}" assets appIcons ${i} colour)
    string(JSON path GET "${json}" assets appIcons ${i} file)
    _quvenda_cpp_text(colour_text "${colour}")
    _quvenda_cpp_text(path_text ":/${path}")
    string(APPEND body "    config.appIcons.append({${colour_text}, ${path_text}});\n")
    list(APPEND assets "${path}")
  endforeach()
  string(JSON default_icon GET "${json}" assets defaultIcon)
  _quvenda_cpp_text(default_text "${default_icon}")
  string(APPEND body "    config.defaultIconColour = ${default_text};\n")
  foreach(kind flags fonts)
    string(JSON count LENGTH "${json}" assets ${kind})
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON path GET "${json}" assets ${kind} ${i})
      _quvenda_cpp_text(path_text ":/${path}")
      string(APPEND body "    config.${kind}.append(${path_text});\n")
      list(APPEND assets "${path}")
    endforeach()
  endforeach()

  file(CONFIGURE OUTPUT "${out_file}" CONTENT [=[
// Generated from config/quvenda.json at configure time; edit that file instead.
#include "host/config/AppConfig.h"

AppConfig AppConfig::generated()
{
    AppConfig config;
@body@    return config;
}
]=] @ONLY)
  set_property(GLOBAL PROPERTY QUVENDA_ASSET_FILES "${assets}")
endfunction()
