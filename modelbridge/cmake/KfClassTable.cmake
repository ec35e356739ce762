# Makes the plug-in's class table and registration scripts from the table of classes
# (modelbridge/server/classtable.cmake), when CMake configures, so both lanes and the
# Windows build's resources use the same files without a program run at build time:
#   <out>/include/kf/model/classtable.inc  the C++ rows of kClassTable and the identifiers
#   <out>/rgs/<class>.rgs                  each class's registration script
#   <out>/rgs/registrationscripts.rc       the REGISTRY resource lines, 10000 + position
#   <out>/rgs/classtable.wxs               the scripts' keys and values as installer rows
#   <out>/rgs/typelib.wxs                  the rows type library registration writes, from
#                                          server/typelibtable.cmake
# Files whose text is unchanged are not rewritten, so a new configure rebuilds nothing.
#
# kf_model_generate_classes(<table file> <out>) sets KF_MODEL_CLASSES_INCLUDE (the include
# folder), KF_MODEL_SCRIPTS_DIR and KF_MODEL_SCRIPTS (the scripts and the resource lines) and
# KF_MODEL_FRAGMENTS (the installer's row fragments).

set(_kf_model_kinds Service Callback EditorFactory DockableFactory EditorControl ViewControl)

# One row of the table; the rows land in the scope that includes the table file.
function(kf_model_class name xx kind)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "THREADING;VIEW;FILE_TYPE" "VALUES;SETTINGS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kf_model_class(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT kind IN_LIST _kf_model_kinds)
    message(FATAL_ERROR "kf_model_class(${name}): kind ${kind} is not one of ${_kf_model_kinds}")
  endif()
  if(NOT xx MATCHES "^[0-9A-F][0-9A-F]$")
    message(FATAL_ERROR "kf_model_class(${name}): ${xx} is not two upper-case hex digits")
  endif()
  if(name IN_LIST _kf_names OR xx IN_LIST _kf_ids)
    message(FATAL_ERROR "kf_model_class(${name}): name or class id ${xx} declared twice")
  endif()
  if((ARG_VIEW AND NOT kind MATCHES "Factory$") OR (ARG_FILE_TYPE AND NOT kind STREQUAL
      "EditorControl") OR (ARG_SETTINGS AND NOT kind STREQUAL "Service"))
    message(FATAL_ERROR "kf_model_class(${name}): VIEW is for factories, FILE_TYPE for "
      "editor controls, SETTINGS for the service")
  endif()
  if(kind STREQUAL "Service")
    if(_kf_service)
      message(FATAL_ERROR "kf_model_class(${name}): ${_kf_service} is the service already")
    endif()
    set(_kf_service ${name} PARENT_SCOPE)
  endif()
  if(NOT ARG_THREADING)
    set(ARG_THREADING "${KF_MODEL_THREADING}")
  endif()
  list(APPEND _kf_names ${name})
  list(APPEND _kf_ids ${xx})
  set(XX ${xx})
  set(KIND ${kind})
  set(_kf_names "${_kf_names}" PARENT_SCOPE)
  set(_kf_ids "${_kf_ids}" PARENT_SCOPE)
  foreach(field XX KIND ARG_THREADING ARG_VIEW ARG_FILE_TYPE ARG_VALUES ARG_SETTINGS)
    string(REPLACE "ARG_" "" short ${field})
    set(_kf_${name}_${short} "${${field}}" PARENT_SCOPE)
  endforeach()
endfunction()

# "<line>", then the body one tab deeper between braces: a key with its values and subkeys.
function(_kf_rgs_key out line body)
  string(REGEX REPLACE "([^\n]*\n)" "\t\\1" body "${body}")
  set(${out} "${line}\n{\n${body}}\n" PARENT_SCOPE)
endfunction()

# The body inside the keys named after it, the first outermost.
function(_kf_rgs_path out body)
  set(keys ${ARGN})
  list(REVERSE keys)
  foreach(key IN LISTS keys)
    _kf_rgs_key(body "${key}" "${body}")
  endforeach()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

# One "val <value>" line for each value.
function(_kf_rgs_values out)
  set(text "")
  foreach(value IN LISTS ARGN)
    string(APPEND text "val ${value}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The registration script of one class (see classtable.cmake for the rows' fields).
function(_kf_rgs_script out name)
  set(kind "${_kf_${name}_KIND}")
  set(clsid "${KF_MODEL_CLASS_ID_HEAD}${_kf_${name}_XX}${KF_MODEL_CLASS_ID_TAIL}")
  set(progid "${KF_MODEL_PROGID_PREFIX}.${name}")
  set(versioned "${progid}.${KF_MODEL_PROGID_VERSION}")
  set(description "${name} Class")
  set(control FALSE)
  if(kind MATCHES "Control$")
    set(control TRUE)
  endif()

  set(body "CLSID = s '${clsid}'\n")
  if(kind STREQUAL "Service")
    string(APPEND body "val SRVCID = s '${KF_MODEL_SERVICE_ID}'\n")
  endif()
  _kf_rgs_key(classes "${versioned} = s '${description}'" "${body}")
  _kf_rgs_key(key "${progid} = s '${description}'"
    "CLSID = s '${clsid}'\nCurVer = s '${versioned}'\n")
  string(APPEND classes "${key}")

  set(body "ProgID = s '${versioned}'\nVersionIndependentProgID = s '${progid}'\n")
  string(APPEND body "ForceRemove 'Programmable'\n")
  _kf_rgs_key(key "InprocServer32 = s '%MODULE%'"
    "val ThreadingModel = s '${_kf_${name}_THREADING}'\n")
  string(APPEND body "${key}")
  if(control)
    string(APPEND body "ForceRemove 'Control'\nForceRemove 'Insertable'\n"
      "ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 1'\n")
    # Recompose on resize, can't link inside, inside-out, activate when visible, set
    # client site first.
    _kf_rgs_key(key "'MiscStatus' = s '0'" "'1' = s '131473'\n")
    string(APPEND body "${key}")
  endif()
  string(APPEND body "'TypeLib' = s '${KF_MODEL_TYPE_LIBRARY_ID}'\n")
  if(control)
    string(APPEND body "'Version' = s '10.0'\n")
  endif()
  _kf_rgs_path(key "${body}" "NoRemove CLSID" "ForceRemove ${clsid} = s '${description}'")
  string(APPEND classes "${key}")
  _kf_rgs_key(script "HKCR" "${classes}")

  # The host framework's keys: its services find the plug-in, its views and file types here.
  set(host "NoRemove Software" "NoRemove Tevron" "NoRemove Kestrelforge" "NoRemove '10.0'"
    "NoRemove KFPlugins")
  if(kind STREQUAL "Service")
    _kf_rgs_values(values "Type = s 'user'" "Name = s '${KF_MODEL_PLUGIN_NAME}'" "State = d 0"
      "SRVCID = s '${KF_MODEL_SERVICE_ID}'")
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "ForceRemove ${progid} = s '${clsid}'")
    string(APPEND script "${key}")
    _kf_rgs_values(values ${_kf_${name}_SETTINGS})
    _kf_rgs_path(key "${values}" HKCU ${host} "'${KF_MODEL_PLUGIN_NAME}'")
    string(APPEND script "${key}")
  endif()
  if(_kf_${name}_VIEW)
    string(TOLOWER "${kind}" type)
    string(REPLACE "factory" "" type "${type}")
    _kf_rgs_values(values ${_kf_${name}_VALUES} "Type = s '${type}'"
      "PluginService = s '${KF_MODEL_PROGID_PREFIX}.${_kf_service}'")
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "NoRemove KFGenericPlugin.KFPViewService" "ForceRemove ${_kf_${name}_VIEW} = s '${clsid}'")
    string(APPEND script "${key}")
  endif()
  if(_kf_${name}_FILE_TYPE)
    _kf_rgs_values(values ${_kf_${name}_VALUES})
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "NoRemove KFGenericPlugin.KFPFileTypeService" "NoRemove 'File Types'"
      "'${_kf_${name}_FILE_TYPE}'")
    string(APPEND script "${key}")
  endif()
  set(${out} "${script}" PARENT_SCOPE)
endfunction()

# Text as an XML attribute value.
function(_kf_xml_attribute out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One RegistryValue element on a line of its own (the Linux row test reads them line by line).
function(_kf_wxs_row out root key name type value)
  foreach(field key name value)
    _kf_xml_attribute(${field} "${${field}}")
  endforeach()
  set(row "        <RegistryValue Root=\"${root}\" Key=\"${key}\"")
  if(NOT name STREQUAL "")
    string(APPEND row " Name=\"${name}\"")
  endif()
  string(APPEND row " Type=\"${type}\" Value=\"${value}\"")
  if(NOT _kf_keypath_given)
    string(APPEND row " KeyPath=\"yes\"")
    set(_kf_keypath_given TRUE PARENT_SCOPE)
  endif()
  set(${out} "${row}/>\n" PARENT_SCOPE)
endfunction()

# A script's name token: quoted or bare.
function(_kf_rgs_unquote out token)
  if(token MATCHES "^'(.*)'$")
    set(token "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${token}" PARENT_SCOPE)
endfunction()

# The rows a registration script writes, as an installer writes them: each key's default
# value and values; a ForceRemove key also gets a "*" row, so that removal takes it whole;
# NoRemove keys get none. HKCU is left out: a per-machine package reaches only the
# installing user's hive, and would write it again at each repair. %MODULE% becomes the
# installed plug-in's path.
function(_kf_wxs_script_rows out script)
  set(rows "")
  set(stack "")
  set(last "")
  string(REPLACE "\n" ";" lines "${script}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE "%MODULE%" "[#modelbridge.dll]" line "${line}")
    if(line STREQUAL "")
      continue()
    elseif(line STREQUAL "{")
      list(APPEND stack "${last}")
      continue()
    elseif(line STREQUAL "}")
      list(POP_BACK stack)
      continue()
    endif()
    list(LENGTH stack depth)
    if(depth EQUAL 0)
      set(last "${line}")
      continue()
    endif()
    list(GET stack 0 root)
    set(path "${stack}")
    list(POP_FRONT path)
    list(JOIN path "\\" key)
    if(line MATCHES "^val ('[^']*'|[^ ]+) = (s '(.*)'|d ([0-9]+))$")
      set(quoted "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_3}")
      set(number "${CMAKE_MATCH_4}")
      _kf_rgs_unquote(name "${quoted}")
      if(number STREQUAL "")
        set(type string)
        set(value "${text}")
      else()
        set(type integer)
        set(value "${number}")
      endif()
      if(NOT root STREQUAL "HKCU")
        _kf_wxs_row(row ${root} "${key}" "${name}" ${type} "${value}")
        string(APPEND rows "${row}")
      endif()
    elseif(line MATCHES "^(ForceRemove |NoRemove )?('[^']*'|[^ ']+)( = s '(.*)')?$")
      set(flag "${CMAKE_MATCH_1}")
      set(has_value "${CMAKE_MATCH_3}")
      set(value "${CMAKE_MATCH_4}")
      _kf_rgs_unquote(name "${CMAKE_MATCH_2}")
      # Keys are listed below as the stack holds them: by their name alone.
      set(last "${name}")
      if(key STREQUAL "")
        set(child "${name}")
      else()
        set(child "${key}\\${name}")
      endif()
      if(NOT root STREQUAL "HKCU")
        if(flag STREQUAL "ForceRemove ")
          _kf_wxs_row(row ${root} "${child}" "*" string "")
          string(APPEND rows "${row}")
        endif()
        if(has_value)
          _kf_wxs_row(row ${root} "${child}" "" string "${value}")
          string(APPEND rows "${row}")
        endif()
      endif()
    else()
      message(FATAL_ERROR "registration script line not understood: ${line}")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
  set(_kf_keypath_given "${_kf_keypath_given}" PARENT_SCOPE)
endfunction()

# The type library's rows (see typelibtable.cmake). The x64 package writes the interface keys
# in both registry views, as 64-bit registration does; $(var.TypeLibPlatform) is win32 or
# win64. Windows Installer leaves no key empty at removal, so no "*" rows are needed.
function(_kf_typelib_fragment table out)
  include("${table}")
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" version "${KF_MODEL_TYPE_LIBRARY_VERSION}")
  math(EXPR major "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR minor "${CMAKE_MATCH_2}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" major "${major}")
  string(REGEX REPLACE "^0x" "" minor "${minor}")
  set(version "${major}.${minor}")
  set(library "TypeLib\\${KF_MODEL_TYPE_LIBRARY_ID}\\${version}")

  set(_kf_keypath_given FALSE)
  _kf_wxs_row(rows HKCR "${library}" "" string "${KF_MODEL_TYPE_LIBRARY_HELPSTRING}")
  set(pairs "0\\$(var.TypeLibPlatform)" "[#modelbridge.dll]" FLAGS
    "${KF_MODEL_TYPE_LIBRARY_FLAGS}" HELPDIR "[INSTALLDIR]")
  while(pairs)
    list(POP_FRONT pairs key value)
    _kf_wxs_row(row HKCR "${library}\\${key}" "" string "${value}")
    string(APPEND rows "${row}")
  endwhile()
  set(interfaces "")
  set(stub "{00020424-0000-0000-C000-000000000046}")
  set(pairs ${KF_MODEL_DUAL_INTERFACES})
  while(pairs)
    list(POP_FRONT pairs name iid)
    set(key "Interface\\{${iid}}")
    _kf_wxs_row(row HKCR "${key}" "" string "${name}")
    string(APPEND interfaces "${row}")
    foreach(sub ProxyStubClsid ProxyStubClsid32)
      _kf_wxs_row(row HKCR "${key}\\${sub}" "" string "${stub}")
      string(APPEND interfaces "${row}")
    endforeach()
    _kf_wxs_row(row HKCR "${key}\\TypeLib" "" string "${KF_MODEL_TYPE_LIBRARY_ID}")
    string(APPEND interfaces "${row}")
    _kf_wxs_row(row HKCR "${key}\\TypeLib" "Version" string "${version}")
    string(APPEND interfaces "${row}")
  endwhile()
  # The second view's component needs a key path of its own.
  string(REGEX MATCH "^[^\n]*\n" first "${interfaces}")
  string(LENGTH "${first}" length)
  string(SUBSTRING "${interfaces}" ${length} -1 rest)
  string(REPLACE "/>\n" " KeyPath=\"yes\"/>\n" first "${first}")
  string(CONCAT text
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- Made from ${table}: the type library's registration. -->\n"
    "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
    "  <Fragment>\n"
    "    <DirectoryRef Id=\"INSTALLDIR\">\n"
    "      <Component Id=\"modelbridge.typelib\" Guid=\"*\" Win64=\"$(var.Win64)\">\n"
    "${rows}${interfaces}"
    "      </Component>\n"
    "<?if $(var.Win64) = \"yes\" ?>\n"
    "      <Component Id=\"modelbridge.typelib32\" Guid=\"*\" Win64=\"no\">\n"
    "${first}${rest}"
    "      </Component>\n"
    "<?endif?>\n"
    "    </DirectoryRef>\n"
    "  </Fragment>\n"
    "</Wix>\n")
  _kf_write("${out}" "${text}")
endfunction()

# Writes the file unless it holds that text already.
function(_kf_write path text)
  file(CONFIGURE OUTPUT "${path}" CONTENT "${text}" @ONLY)
endfunction()

function(kf_model_generate_classes table out)
  set(_kf_names "")
  set(_kf_ids "")
  set(_kf_service "")
  include("${table}")
  if(NOT _kf_service)
    message(FATAL_ERROR "${table}: no class of kind Service")
  endif()

  list(LENGTH _kf_names count)
  set(rows "")
  set(resources "")
  set(scripts "")
  set(resource 10000)
  foreach(name IN LISTS _kf_names)
    string(APPEND rows "    {u\"${name}\", 0x${_kf_${name}_XX}, ${resource}, "
      "ClassKind::${_kf_${name}_KIND}},\n")
    _kf_rgs_script(script ${name})
    _kf_write("${out}/rgs/${name}.rgs" "${script}")
    list(APPEND scripts "${out}/rgs/${name}.rgs")
    string(APPEND resources "${resource} REGISTRY \"${out}/rgs/${name}.rgs\"\n")
    math(EXPR resource "${resource} + 1")
  endforeach()

  _kf_write("${out}/rgs/registrationscripts.rc" "// Made from ${table}.\n${resources}")

  # The same keys and values as installer rows, one component in the package's own view.
  set(_kf_keypath_given FALSE)
  set(wxs_rows "")
  foreach(name IN LISTS _kf_names)
    file(READ "${out}/rgs/${name}.rgs" script)
    _kf_wxs_script_rows(script_rows "${script}")
    string(APPEND wxs_rows "${script_rows}")
  endforeach()
  string(CONCAT wxs_text
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- Made from ${table}: the registration scripts' keys and values. -->\n"
    "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
    "  <Fragment>\n"
    "    <DirectoryRef Id=\"INSTALLDIR\">\n"
    "      <Component Id=\"modelbridge.classes\" Guid=\"*\" Win64=\"$(var.Win64)\">\n"
    "${wxs_rows}"
    "      </Component>\n"
    "    </DirectoryRef>\n"
    "  </Fragment>\n"
    "</Wix>\n")
  _kf_write("${out}/rgs/classtable.wxs" "${wxs_text}")
  get_filename_component(table_dir "${table}" DIRECTORY)
  _kf_typelib_fragment("${table_dir}/typelibtable.cmake" "${out}/rgs/typelib.wxs")
  string(CONCAT text
    "// Made from ${table}; included by kf/model/classtable.h.\n"
    "inline constexpr std::array<ClassEntry, ${count}> kClassTable{{\n${rows}}};\n\n"
    "inline constexpr std::u16string_view kTypeLibraryId = u\"${KF_MODEL_TYPE_LIBRARY_ID}\";\n"
    "inline constexpr std::u16string_view kServiceId = u\"${KF_MODEL_SERVICE_ID}\";\n"
    "inline constexpr std::u16string_view kProgIdPrefix = u\"${KF_MODEL_PROGID_PREFIX}.\";\n"
    "inline constexpr std::u16string_view kProgIdVersion = u\"${KF_MODEL_PROGID_VERSION}\";\n"
    "inline constexpr std::u16string_view kClassIdHead = u\"${KF_MODEL_CLASS_ID_HEAD}\";\n"
    "inline constexpr std::u16string_view kClassIdTail = u\"${KF_MODEL_CLASS_ID_TAIL}\";\n")
  _kf_write("${out}/include/kf/model/classtable.inc" "${text}")

  set(KF_MODEL_CLASSES_INCLUDE "${out}/include" PARENT_SCOPE)
  set(KF_MODEL_SCRIPTS_DIR "${out}/rgs" PARENT_SCOPE)
  set(KF_MODEL_SCRIPTS ${scripts} "${out}/rgs/registrationscripts.rc" PARENT_SCOPE)
  set(KF_MODEL_FRAGMENTS "${out}/rgs/classtable.wxs" "${out}/rgs/typelib.wxs" PARENT_SCOPE)
endfunction()
